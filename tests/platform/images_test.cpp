// Pictures: loading PNG, BMP and JPEG files into images, failures, copying
// onto the shown page with clipping, and releasing.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "drawing_pixels.hpp"
#include "hostile_pictures.hpp"
#include "lodepng.h"
#include "picture_folder.hpp"

// Every allocation of this test program goes through here, so a test can
// make the large ones fail as they do when memory runs out.
namespace {
std::atomic<size_t> fail_allocations_above{SIZE_MAX};
}  // namespace

void* operator new(std::size_t size) {
  if (size > fail_allocations_above.load(std::memory_order_relaxed)) throw std::bad_alloc();
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}
// The compiler cannot see that the replaced new above is malloc underneath.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
#pragma GCC diagnostic pop

namespace fleet {
namespace {

namespace fs = std::filesystem;

// A 3 x 2 picture with six different colours (0xRRGGBB).
const std::vector<uint32_t> kSmall = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808040};
constexpr int kSmallWidth = 3, kSmallHeight = 2;

std::vector<unsigned char> rgba(const std::vector<uint32_t>& pixels) {
  std::vector<unsigned char> out;
  for (uint32_t p : pixels) out.insert(out.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255});
  return out;
}

std::vector<unsigned char> rgb(const std::vector<uint32_t>& pixels) {
  std::vector<unsigned char> out;
  for (uint32_t p : pixels) out.insert(out.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
  return out;
}

void append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<unsigned char>*>(context);
  out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
}

std::vector<unsigned char> png_of(const std::vector<uint32_t>& pixels, int w, int h) {
  unsigned char* bytes = nullptr;
  size_t size = 0;
  const auto data = rgba(pixels);
  EXPECT_EQ(lodepng_encode32(&bytes, &size, data.data(), unsigned(w), unsigned(h)), 0u);
  std::vector<unsigned char> out(bytes, bytes + size);
  std::free(bytes);
  return out;
}

std::vector<unsigned char> bmp_of(const std::vector<uint32_t>& pixels, int w, int h) {
  std::vector<unsigned char> out;
  const auto data = rgb(pixels);
  EXPECT_NE(stbi_write_bmp_to_func(append, &out, w, h, 3, data.data()), 0);
  return out;
}

// Baseline JPEG.
std::vector<unsigned char> jpeg_of(const std::vector<uint32_t>& pixels, int w, int h) {
  std::vector<unsigned char> out;
  const auto data = rgb(pixels);
  EXPECT_NE(stbi_write_jpg_to_func(append, &out, w, h, 3, data.data(), 100), 0);
  return out;
}

class Images : public testing::PictureFolder {
 protected:
  // Shows a fresh 640 x 480 picture page.
  void show_picture_page() { p().set_screen_mode(p().create_image(640, 480)); }
  uint32_t shown(int x, int y) { return p().page().argb[size_t(y) * 640 + size_t(x)]; }
};

TEST_F(Images, DecodesPngBmpAndJpegBySignature) {
  struct Case {
    const char* file;
    std::vector<unsigned char> bytes;
    int tolerance;  // JPEG is lossy
  };
  // JPEG gets 8 x 8 blocks of one colour each, which it keeps nearly exact.
  std::vector<uint32_t> blocks(16 * 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) blocks[size_t(y) * 16 + size_t(x)] = x < 8 ? 0xC86432 : 0x3264C8;
  const Case cases[] = {
      {"small.png", png_of(kSmall, kSmallWidth, kSmallHeight), 0},
      {"small.bmp", bmp_of(kSmall, kSmallWidth, kSmallHeight), 0},
      {"blocks.jpg", jpeg_of(blocks, 16, 8), 4},
  };
  ImageHandle previous = -1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    write(data / c.file, c.bytes);
    const ImageHandle h = p().load_image(std::string("data\\") + c.file);
    ASSERT_LT(h, -1);
    EXPECT_NE(h, previous);
    previous = h;
    p().set_screen_mode(h);  // to read the image back through the page
    const Page& image = p().page();
    EXPECT_TRUE(image.truecolour);
    const bool jpeg = c.tolerance > 0;
    const int w = jpeg ? 16 : kSmallWidth, hgt = jpeg ? 8 : kSmallHeight;
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, hgt);
    ASSERT_EQ(image.argb.size(), size_t(w * hgt));
    for (int i = 0; i < w * hgt; ++i) {
      const uint32_t want = jpeg ? blocks[size_t(i)] : kSmall[size_t(i)];
      const uint32_t got = image.argb[size_t(i)];
      EXPECT_EQ(got >> 24, 0xFFu) << i;
      for (int shift : {16, 8, 0})
        EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), c.tolerance)
            << i << " " << shift;
    }
  }
  EXPECT_TRUE(p().errors().empty());
}

// Full-screen pictures as the game shows them: a PNG, a baseline JPEG and a
// progressive JPEG (a committed fixture, see fixtures/make_progressive.sh),
// each with four colour quadrants.
TEST_F(Images, DecodesFullScreenPngBaselineAndProgressiveJpeg) {
  const uint32_t quadrants[4] = {0xC86432, 0x3264C8, 0x32C864, 0xF0F0F0};
  std::vector<uint32_t> screen(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      screen[size_t(y) * 640 + size_t(x)] = quadrants[(y >= 240) * 2 + (x >= 320)];

  std::ifstream in(fs::path(FLEET_SOURCE_DIR) / "tests/platform/fixtures/progressive.jpg", std::ios::binary);
  const std::vector<unsigned char> progressive((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(progressive.empty());
  bool progressive_frame = false;  // start of frame marker FF C2
  for (size_t i = 0; i + 1 < progressive.size(); ++i)
    if (progressive[i] == 0xFF && progressive[i + 1] == 0xC2) progressive_frame = true;
  ASSERT_TRUE(progressive_frame);

  struct Case {
    const char* file;
    std::vector<unsigned char> bytes;
    int tolerance;
  };
  const Case cases[] = {
      {"screen.png", png_of(screen, 640, 480), 0},
      {"baseline.jpg", jpeg_of(screen, 640, 480), 6},
      {"progressive.jpg", progressive, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    write(data / c.file, c.bytes);
    const ImageHandle h = p().load_image(std::string("data\\") + c.file);
    ASSERT_LT(h, -1);
    p().set_screen_mode(h);
    const Page& image = p().page();
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    // The middle of each quadrant, away from the lossy edges.
    for (int q = 0; q < 4; ++q) {
      const int x = (q % 2) * 320 + 160, y = (q / 2) * 240 + 120;
      const uint32_t got = image.argb[size_t(y) * 640 + size_t(x)];
      for (int shift : {16, 8, 0})
        EXPECT_NEAR(int((got >> shift) & 0xFF), int((quadrants[q] >> shift) & 0xFF), c.tolerance) << q;
    }
  }
  EXPECT_TRUE(p().errors().empty());
}

TEST_F(Images, MissingOrBrokenPicturesGiveMinusOneQuietly) {
  auto png = png_of(kSmall, kSmallWidth, kSmallHeight);
  auto cut_png = png;
  cut_png.resize(30);
  auto bad_jpeg = jpeg_of(kSmall, kSmallWidth, kSmallHeight);
  bad_jpeg.resize(bad_jpeg.size() / 3);
  write(data / "cut.png", cut_png);
  write(data / "cut.jpg", bad_jpeg);
  write(data / "words.txt", {'h', 'e', 'l', 'l', 'o'});
  write(data / "empty.png", {});
  write(root / "outside.png", png);  // a good picture, but outside the data folder
  fs::create_directories(data / "folder.png");
  const char* names[] = {"data\\missing.png", "data\\cut.png",    "data\\cut.jpg",        "data\\words.txt",
                         "data\\empty.png",   "data\\folder.png", "data\\..\\outside.png"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(p().load_image(name), -1);
  }
  EXPECT_TRUE(p().errors().empty());
  EXPECT_TRUE(backend.error_boxes().empty());
}

// A PNG of width x height one-bit grey pixels, all black: the rows
// compress to almost nothing, so a picture that asks for gigabytes once
// decoded is a few kilobytes on disk.
std::vector<unsigned char> black_png(uint32_t width, uint32_t height) {
  // Filter byte 0, then the row's bits, all black.
  const auto rows = testing::deflate_rows(
      height, [width](size_t, testing::Bytes& row) { row.assign(1 + (width + 7) / 8, 0); });
  return testing::png_from(width, height, 1, 0, false, rows);  // 1-bit grey, no interlace
}

// A baseline JPEG whose frame header is made to declare another size.
std::vector<unsigned char> jpeg_declaring(uint16_t width, uint16_t height) {
  std::vector<unsigned char> jpeg = jpeg_of(std::vector<uint32_t>(16 * 8, 0x808080), 16, 8);
  for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] != 0xFF || jpeg[i + 1] != 0xC0) continue;
    // FF C0, length (2), precision (1), height (2), width (2)
    jpeg[i + 5] = uint8_t(height >> 8), jpeg[i + 6] = uint8_t(height);
    jpeg[i + 7] = uint8_t(width >> 8), jpeg[i + 8] = uint8_t(width);
    return jpeg;
  }
  ADD_FAILURE() << "no frame header";
  return jpeg;
}

// A picture that declares more than 4096 pixels on a side (the largest page
// the game makes) is refused from its header, before anything is decoded:
// the 20000 x 20000 one would take 1.6 GB as a page.
TEST_F(Images, PicturesOverTheLargestPageAreRefusedFromTheirHeader) {
  struct Case {
    const char* file;
    std::vector<unsigned char> bytes;
    const char* declares;  // nullptr: the picture loads
  };
  const Case cases[] = {
      {"bomb.png", black_png(20000, 20000), "20000x20000"}, {"wide.png", black_png(4097, 1), "4097x1"},
      {"tall.png", black_png(1, 4097), "1x4097"},           {"widest.png", black_png(4096, 2), nullptr},
      {"bomb.jpg", jpeg_declaring(16, 5000), "16x5000"},    {"wide.jpg", jpeg_declaring(60000, 8), "60000x8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_LT(c.bytes.size(), 100'000u);  // small on disk, whatever it declares
    write(data / c.file, c.bytes);
    const ImageHandle h = p().load_image(std::string("data\\") + c.file);
    if (!c.declares) {
      EXPECT_LT(h, -1);
      continue;
    }
    EXPECT_EQ(h, -1);
    EXPECT_EQ(p().notices().back(), std::string("picture data\\") + c.file + " not shown: it declares " +
                                        c.declares + " pixels, more than 4096 on a side");
  }
  EXPECT_EQ(p().notices().size(), 5u);
  EXPECT_TRUE(backend.error_boxes().empty());
}

// Memory that runs out while a picture is made into a page refuses that
// picture; the program goes on, and the next picture loads.
TEST_F(Images, RunningOutOfMemoryWhileDecodingRefusesThePicture) {
  std::vector<uint32_t> screen(640 * 480, 0x204060);
  write(data / "screen.png", png_of(screen, 640, 480));
  fail_allocations_above = 1 << 20;  // the page alone is 1.2 MB
  const ImageHandle refused = p().load_image("data\\screen.png");
  fail_allocations_above = SIZE_MAX;
  EXPECT_EQ(refused, -1);
  EXPECT_EQ(p().notices(),
            std::vector<std::string>{"picture data\\screen.png not shown: out of memory while decoding it"});
  EXPECT_LT(p().load_image("data\\screen.png"), -1);
  EXPECT_TRUE(backend.error_boxes().empty());
}

TEST_F(Images, PutCopiesTheWholeImageClipped) {
  write(data / "small.png", png_of(kSmall, kSmallWidth, kSmallHeight));
  struct Case {
    const char* name;
    double x, y;
    int left, top;  // where the image's top-left pixel lands
  };
  const Case cases[] = {
      {"top-left corner", 0, 0, 0, 0},
      {"rounded ties to even", 10.5, 11.5, 10, 12},
      {"clipped right and bottom", 638, 479, 638, 479},
      {"clipped left and top", -2, -1, -2, -1},
      {"wholly off the page", 640, 0, 640, 0},
      {"far off the page", -1e20, 1e30, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    show_picture_page();
    const ImageHandle h = p().load_image("data\\small.png");
    p().put_image(c.x, c.y, h);
    const bool far = std::abs(c.x) > 1e6;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        const int ix = x - c.left, iy = y - c.top;
        const bool from_image = !far && ix >= 0 && ix < kSmallWidth && iy >= 0 && iy < kSmallHeight;
        const uint32_t want = from_image ? 0xFF000000u | kSmall[size_t(iy * kSmallWidth + ix)] : 0xFF000000u;
        ASSERT_EQ(shown(x, y), want) << x << "," << y;
      }
    }
  }
}

TEST_F(Images, PutOntoTheSixteenColourPageTakesTheNearestColour) {
  const std::vector<uint32_t> colours = {0xFF0000, 0xFFFFFF, 0x0000B0, 0xFAFA50, 0x000000, 0x5A5A5A};
  write(data / "colours.png", png_of(colours, 6, 1));
  p().put_image(100, 50, p().load_image("data\\colours.png"));
  EXPECT_EQ(drawing_test::art(p().page(), 99, 50, 106, 50), (std::vector<std::string>{".4F1E.8."}));
}

TEST_F(Images, UnknownAndFreedImagesDoNothing) {
  write(data / "small.png", png_of(kSmall, kSmallWidth, kSmallHeight));
  show_picture_page();
  const ImageHandle h = p().load_image("data\\small.png");
  p().free_image(h);
  p().put_image(0, 0, h);
  p().put_image(0, 0, -1);
  p().put_image(0, 0, -12345);
  p().free_image(-1);
  p().free_image(h);
  for (uint32_t px : p().page().argb) ASSERT_EQ(px, 0xFF000000u);
  EXPECT_TRUE(p().errors().empty());
}

TEST_F(Images, HandlesComeFromTheSameCounterAsPicturePages) {
  write(data / "small.png", png_of(kSmall, kSmallWidth, kSmallHeight));
  const ImageHandle page_handle = p().create_image(640, 480);
  const ImageHandle first = p().load_image("data\\small.png");
  const ImageHandle second = p().load_image("data\\small.png");
  EXPECT_EQ(first, page_handle - 1);
  EXPECT_EQ(second, page_handle - 2);
  EXPECT_EQ(p().load_image("data\\missing.png"), -1);
  EXPECT_EQ(p().create_image(640, 480), page_handle - 3);  // a failed load uses no handle
}

TEST_F(Images, APicturePageIsReleasedOnceAnotherPageReplacesIt) {
  write(data / "small.png", png_of(kSmall, kSmallWidth, kSmallHeight));
  const ImageHandle picture = p().load_image("data\\small.png");
  const size_t held = p().images_held();
  // Each picture screen makes its own page: going from one to the next, or
  // back to the 16-colour page, lets the one before go.
  for (int visit = 0; visit < 100; ++visit) {
    p().set_screen_mode(p().create_image(640, 480));
    p().put_image(0, 0, picture);
    ASSERT_EQ(p().images_held(), held + 1) << visit;
    if (visit % 2) p().set_screen_mode_16();
  }
  p().set_screen_mode_16();
  EXPECT_EQ(p().images_held(), held);
  // A loaded picture is the game's to release; showing other pages keeps it.
  p().free_image(picture);
  EXPECT_EQ(p().images_held(), held - 1);
}

TEST_F(Images, FreeingTheShownPageLeavesItUsable) {
  const ImageHandle h = p().create_image(640, 480);
  p().set_screen_mode(h);
  p().free_image(h);
  p().draw_line(0, 0, 10, 0, 4);
  EXPECT_EQ(shown(10, 0), 0xFFAA0000u);
  // Copying the shown page onto itself is a plain copy too.
  p().put_image(5, 0, h);
  EXPECT_EQ(shown(15, 0), 0xFFAA0000u);
  EXPECT_EQ(shown(16, 0), 0xFF000000u);
}

}  // namespace
}  // namespace fleet
