// Picture files built against the decoders: formats the game does not read,
// endless and damaged JPEGs, PNGs stuffed with chunks or with data. Each is
// decoded or refused with a reason, quietly, and the program goes on.
#include "hostile_pictures.hpp"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <string>
#include <vector>

#include "picture_folder.hpp"
#include "platform/data_read.hpp"
#include "platform/decode/jpeg_decode.h"
#include "platform/decode/picture_decode.hpp"

namespace fleet {
namespace {

using testing::Bytes;

constexpr const char* kNotAPicture = "not a PNG, JPEG or BMP picture";
constexpr const char* kShown = "shown";

// A 24-bit BMP of `width` x `height` grey pixels, as stb_image_write makes it.
Bytes bmp_of_grey(int width, int height) {
  Bytes out;
  const Bytes rgb(size_t(width) * size_t(height) * 3, 0x80);
  stbi_write_bmp_to_func(
      [](void* context, void* data, int size) {
        auto* bytes = static_cast<Bytes*>(context);
        bytes->insert(bytes->end(), static_cast<unsigned char*>(data),
                      static_cast<unsigned char*>(data) + size);
      },
      &out, width, height, 3, rgb.data());
  return out;
}

// A picture's red, green, blue and alpha bytes as the page pixels they make.
std::vector<uint32_t> opaque_pixels(const Bytes& rgba) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4)
    out.push_back(0xFF000000u | uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
  return out;
}

class HostilePictures : public testing::PictureFolder {
 protected:
  // What the player is told when `bytes` is loaded as picture `file`: the
  // reason after "not shown: ", or "shown" when it loads.
  std::string load(const std::string& file, const Bytes& bytes) {
    write(data / file, bytes);
    if (p().load_image("data\\" + file) < -1) return kShown;
    const std::string prefix = "picture data\\" + file + " not shown: ";
    if (p().notices().empty() || !p().notices().back().starts_with(prefix)) return "no notice";
    return p().notices().back().substr(prefix.size());
  }
};

// The general decoder that once took every other format crashed on a
// 16-bit PPM and looped forever on a cut-short Radiance HDR file. The game
// ships PNG and JPEG only, so nothing else reaches a decoder, and BMP only
// when its header gives the file's own length, or more when it is cut.
TEST_F(HostilePictures, OnlyPngJpegAndBmpFilesAreDecoded) {
  ASSERT_EQ(testing::cut_radiance_hdr().size(), 49u);
  const Bytes bmp = bmp_of_grey(5, 3);
  struct Case {
    const char* file;
    Bytes bytes;
    std::string told;
  };
  const Case cases[] = {
      {"ppm16.jpg", testing::sixteen_bit_ppm(), kNotAPicture},
      {"cut_hdr.jpg", testing::cut_radiance_hdr(), kNotAPicture},
      {"gif.jpg", {'G', 'I', 'F', '8', '9', 'a'}, kNotAPicture},
      {"bmp.jpg", bmp, kShown},
      // Longer than the file: cut short, here only in the last row's padding.
      {"bmp_longer.jpg", testing::with_bmp_length_field(bmp, uint32_t(bmp.size() + 1)), kShown},
      {"bmp_no_length.jpg", testing::with_bmp_length_field(bmp, 0), kNotAPicture},
      {"bmp_cut.jpg", Bytes(bmp.begin(), bmp.end() - 1), kShown},
      {"bmp_wide.jpg", bmp_of_grey(4097, 1), "it declares 4097x1 pixels, more than 4096 on a side"},
      {"bmp_widest.jpg", bmp_of_grey(4096, 1), kShown},
      {"bmp_hollow.jpg", testing::hollow_bmp(64), kShown},  // black, read past its end as zeros
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(load(c.file, c.bytes), c.told);
  }
  EXPECT_TRUE(backend.error_boxes().empty());
}

size_t scans_in(const Bytes& jpeg) {
  size_t scans = 0;  // FF in the scan data is always followed by 00
  for (size_t i = 0; i + 1 < jpeg.size(); ++i) scans += jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA;
  return scans;
}

// Each scan of a progressive JPEG goes over the whole picture, and a file
// of hundreds of thousands of tiny scans stalled the title for a minute. A
// real one has fewer than twenty.
TEST_F(HostilePictures, AJpegOfMoreThanOneHundredScansIsRefused) {
  struct Case {
    const char* file;
    Bytes bytes;
    size_t scans;
    std::string told;
  };
  // libjpeg's own progressive script writes ten scans.
  const Case cases[] = {
      {"scans100.jpg", testing::progressive_jpeg_with_scans(64, 48, 90), 100, kShown},
      {"scans101.jpg", testing::progressive_jpeg_with_scans(64, 48, 91), 101, "it has more than 100 scans"},
      {"scan_bomb.jpg", testing::scan_bomb(kDataFileCap), 0, "it has more than 100 scans"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    if (c.scans) {
      EXPECT_EQ(scans_in(c.bytes), c.scans);
    }
    ASSERT_LE(c.bytes.size(), kDataFileCap);
    EXPECT_EQ(load(c.file, c.bytes), c.told);
  }
}

// Fewer than a hundred scans can still each go over a picture of millions
// of blocks; the blocks of all scans together are bounded by the largest
// picture's size. Checked here against a largest side of 256, so the
// pictures stay small.
TEST(JpegScanWork, ScansThatGoOverTheLargestPictureTooOftenAreRefused) {
  struct Case {
    size_t extra_scans;
    FleetJpegOutcome outcome;
    std::string problem;
  };
  const Case cases[] = {
      {1, FLEET_JPEG_DECODED, ""},
      {60, FLEET_JPEG_REFUSED, "its scans go over the picture too many times"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra_scans);
    const Bytes jpeg = testing::progressive_jpeg_with_scans(256, 256, c.extra_scans);
    FleetJpeg out;
    fleet_jpeg_decode(jpeg.data(), jpeg.size(), 256, &out);
    EXPECT_EQ(out.outcome, c.outcome);
    EXPECT_EQ(out.problem, c.problem);
    std::free(out.pixels);
  }
}

// A 64 x 48 picture with detail in every block, so its scan data is long.
Bytes detailed_jpeg(bool progressive) {
  Bytes rgb(64 * 48 * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 37 % 251);
  return testing::encode_jpeg(rgb, 64, 48, JCS_RGB, {.progressive = progressive});
}

size_t first_scan_data(const Bytes& jpeg) {
  for (size_t i = 0; i + 3 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) return i + 2 + (size_t(jpeg[i + 2]) << 8 | jpeg[i + 3]);
  return 0;
}

// libjpeg stops on a fault by jumping out of the decoder and prints a
// warning for each damaged block by default. Every damaged file is decoded
// as far as it goes or refused, and nothing but the game's own notice
// reaches standard error.
TEST_F(HostilePictures, DamagedJpegsAreDecodedOrRefusedWithoutAWord) {
  const Bytes baseline = detailed_jpeg(false), progressive = detailed_jpeg(true);
  const size_t data = first_scan_data(baseline);
  ASSERT_GT(data, 0u);
  Bytes scrambled = baseline;
  for (size_t i = data; i + 2 < scrambled.size(); ++i) scrambled[i] = uint8_t(scrambled[i] * 7 + i);
  Bytes stray_marker = baseline;
  stray_marker.insert(stray_marker.begin() + long(data + 40), {0xFF, 0xC4, 0x00, 0x02});
  Bytes twelve_bit = baseline;
  for (size_t i = 2; i + 4 < twelve_bit.size(); ++i)
    if (twelve_bit[i] == 0xFF && twelve_bit[i + 1] == 0xC0) {
      twelve_bit[i + 4] = 12;  // precision
      break;
    }
  // A restart marker promised after every block, and none in the data.
  Bytes missing_restarts = baseline;
  missing_restarts.insert(missing_restarts.begin() + 2, {0xFF, 0xDD, 0x00, 0x04, 0x00, 0x01});

  struct Case {
    const char* file;
    Bytes bytes;
    const char* told;  // how the notice starts; nullptr: decoded as far as it goes or refused
  };
  const Case cases[] = {
      {"cut_in_header.jpg", Bytes(baseline.begin(), baseline.begin() + long(data / 2)),
       "libjpeg cannot decode it: "},
      {"cut_in_data.jpg",
       Bytes(baseline.begin(), baseline.begin() + long(data + (baseline.size() - data) / 2)), nullptr},
      {"cut_progressive.jpg", Bytes(progressive.begin(), progressive.begin() + long(progressive.size() / 2)),
       nullptr},
      {"scrambled.jpg", scrambled, nullptr},
      {"stray_marker.jpg", stray_marker, nullptr},
      {"missing_restarts.jpg", missing_restarts, nullptr},
      {"twelve_bit.jpg", twelve_bit, "libjpeg cannot decode it: Unsupported JPEG data precision 12"},
  };
  ::testing::internal::CaptureStderr();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string told = load(c.file, c.bytes);
    if (c.told) {
      EXPECT_TRUE(told.starts_with(c.told)) << told;
    } else {
      EXPECT_NE(told, "no notice");
    }
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  for (size_t at = 0; at < said.size(); at = said.find('\n', at) + 1)
    EXPECT_EQ(said.compare(at, 12, "last-fleet: "), 0) << said.substr(at);
  EXPECT_TRUE(backend.error_boxes().empty());
}

// Grey pictures come out as grey RGB; libjpeg cannot turn CMYK into RGB,
// so a CMYK picture is refused by name.
TEST_F(HostilePictures, GreyJpegsDecodeAndCmykOnesAreRefused) {
  // 8 x 8 blocks of one level each, which JPEG keeps nearly exact.
  Bytes grey(16 * 8);
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = i % 16 < 8 ? 0x30 : 0xC0;
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive);
    const Bytes jpeg = testing::encode_jpeg(grey, 16, 8, JCS_GRAYSCALE, {.progressive = progressive});
    const DecodedPicture picture = decode_picture(jpeg);
    ASSERT_TRUE(picture.page) << picture.problem;
    ASSERT_EQ(picture.page->argb.size(), grey.size());
    for (size_t i = 0; i < grey.size(); ++i) {
      const uint32_t pixel = picture.page->argb[i];
      EXPECT_EQ(pixel >> 24, 0xFFu);
      for (int shift : {16, 8, 0}) EXPECT_NEAR(int((pixel >> shift) & 0xFF), grey[i], 2) << i;
    }
  }
  const Bytes cmyk = testing::encode_jpeg(Bytes(16 * 8 * 4, 0x40), 16, 8, JCS_CMYK);
  EXPECT_EQ(load("cmyk.jpg", cmyk), "a CMYK JPEG, which the game cannot show");
}

// LodePNG inflates each colour profile it meets, however many a file has:
// 500 of them stalled the title for 16 s. The game uses none, and a picture
// with an ordinary profile must still show.
TEST_F(HostilePictures, ColourProfilesAreSkipped) {
  Bytes rgba;
  for (int i = 0; i < 6 * 4; ++i)
    rgba.insert(rgba.end(), {uint8_t(i * 10), uint8_t(255 - i), uint8_t(i * 3), 255});
  unsigned char* encoded = nullptr;
  size_t encoded_size = 0;
  ASSERT_EQ(lodepng_encode32(&encoded, &encoded_size, rgba.data(), 6, 4), 0u);
  const Bytes png(encoded, encoded + encoded_size);
  std::free(encoded);
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"one ordinary profile", testing::with_icc_profiles(png, 1, 3000)},
      {"500 profiles of 1 MB", testing::with_icc_profiles(png, 500, 1 << 20)},
      {"a file full of 16 MB profiles", testing::icc_bomb(png, kDataFileCap)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LE(c.bytes.size(), kDataFileCap);
    const DecodedPicture picture = decode_picture(c.bytes);
    ASSERT_TRUE(picture.page) << picture.problem;
    EXPECT_EQ(picture.page->argb, opaque_pixels(rgba));
  }
}

// LodePNG inflated whatever the image data held before finding it too long:
// a 1 MB file of one pixel took a gigabyte and two seconds. The data may
// now inflate only as far as the picture's rows, which every layout of a
// valid picture still fits.
TEST_F(HostilePictures, ImageDataInflatesNoFurtherThanThePicture) {
  const Bytes rows = testing::deflate_rows(64, [](size_t, Bytes& row) { row.assign(1 << 20, 0); });
  EXPECT_EQ(load("one_pixel.png", testing::png_from(1, 1, 8, 2, false, rows)),
            "its image data unpacks to more than the picture");

  const testing::PngColour layouts[] = {{LCT_GREY, 1},  {LCT_GREY, 16},      {LCT_RGB, 8},
                                        {LCT_RGBA, 16}, {LCT_GREY_ALPHA, 8}, {LCT_PALETTE, 2}};
  const unsigned sizes[][2] = {{1, 1}, {3, 5}, {9, 9}, {33, 17}};
  for (const testing::PngColour& layout : layouts) {
    for (const auto& size : sizes) {
      for (unsigned interlace : {0u, 1u}) {
        SCOPED_TRACE(testing::png_case_name(layout, size[0], size[1], interlace));
        Bytes rgba;  // black and white, which every layout holds exactly
        for (unsigned i = 0; i < size[0] * size[1]; ++i) {
          const uint8_t level = (i * 7 / 3) % 2 ? 255 : 0;
          rgba.insert(rgba.end(), {level, level, level, 255});
        }
        LodePNGState state;
        lodepng_state_init(&state);
        state.encoder.auto_convert = 0;
        state.info_png.interlace_method = interlace;
        state.info_png.color.colortype = layout.type;
        state.info_png.color.bitdepth = layout.bit_depth;
        if (layout.type == LCT_PALETTE) {
          lodepng_palette_add(&state.info_png.color, 0, 0, 0, 255);
          lodepng_palette_add(&state.info_png.color, 255, 255, 255, 255);
        }
        unsigned char* encoded = nullptr;
        size_t encoded_size = 0;
        const unsigned failed =
            lodepng_encode(&encoded, &encoded_size, rgba.data(), size[0], size[1], &state);
        lodepng_state_cleanup(&state);
        const Bytes png(encoded, encoded + encoded_size);
        std::free(encoded);
        ASSERT_EQ(failed, 0u) << lodepng_error_text(failed);
        const DecodedPicture picture = decode_picture(png);
        ASSERT_TRUE(picture.page) << picture.problem;
        EXPECT_EQ(picture.page->argb, opaque_pixels(rgba));
      }
    }
  }
}

}  // namespace
}  // namespace fleet
