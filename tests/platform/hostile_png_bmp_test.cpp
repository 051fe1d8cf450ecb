// PNG and BMP files built against their decoders: image data of empty
// deflate blocks, the largest pictures, pictures cut short, BMPs stored top
// row first. Each is shown, shown as far as it goes with a word on standard
// error, or refused with a reason; only the top-left 640 x 480 that the
// page shows is kept.
#include "hostile_png_bmp.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "lodepng.h"
#include "picture_folder.hpp"
#include "platform/data_read.hpp"
#include "platform/decode/picture_decode.hpp"

namespace fleet {
namespace {

using testing::Bytes;

constexpr const char* kShown = "shown";
constexpr const char* kCutShort = "shown as far as it goes: its data ends before its last row";

class HostilePngBmp : public testing::PictureFolder {
 protected:
  // What the player is told when `bytes` is loaded as picture `file`:
  // "shown", what follows the picture's name in the notice when it is
  // shown as far as it goes, or the reason after "not shown: ".
  std::string load(const std::string& file, const Bytes& bytes) {
    const std::string said = told_on_load(file, bytes);
    return said.starts_with("not shown: ") ? said.substr(11) : said;
  }
};

// zlib builds decoding tables for each deflate block, and LodePNG builds
// them even for the fixed codes: a one-pixel picture of 800,000 empty
// blocks took 5 s, one of 8 MB 41 s. A picture may have 10,000 blocks and
// one for every 4 KiB of its rows, of any kind; past that it is refused
// before its rows are decoded.
TEST_F(HostilePngBmp, ImageDataOfEmptyDeflateBlocksIsRefused) {
  using testing::EmptyBlock;
  const Bytes row = {0, uint8_t(testing::kBombPixel >> 16), uint8_t(testing::kBombPixel >> 8),
                     uint8_t(testing::kBombPixel)};
  const std::string refused = "its image data has far more deflate blocks than its rows need";
  struct Case {
    const char* file;
    EmptyBlock kind;
    size_t file_size, empty_blocks;  // one or the other
    std::string told;
  };
  const Case cases[] = {
      {"fixed_few.png", EmptyBlock::Fixed, 0, 5000, kShown},
      {"dynamic_few.png", EmptyBlock::Dynamic, 0, 5000, kShown},
      {"stored_few.png", EmptyBlock::Stored, 0, 5000, kShown},
      {"fixed_at_the_limit.png", EmptyBlock::Fixed, 0, 9990, kShown},
      {"fixed_past_the_limit.png", EmptyBlock::Fixed, 0, 10010, refused},
      {"fixed_1m.png", EmptyBlock::Fixed, 1 << 20, 0, refused},
      {"dynamic_1m.png", EmptyBlock::Dynamic, 1 << 20, 0, refused},
      {"stored_1m.png", EmptyBlock::Stored, 1 << 20, 0, refused},
      {"fixed_8m.png", EmptyBlock::Fixed, kDataFileCap, 0, refused},
      {"dynamic_8m.png", EmptyBlock::Dynamic, kDataFileCap, 0, refused},
      {"stored_8m.png", EmptyBlock::Stored, kDataFileCap, 0, refused},
      // Blocks with the largest tables cost zlib two hundred times what a
      // block with the fixed codes does, and fewer of them are taken.
      {"full_tables_few.png", EmptyBlock::FullTables, 0, 3000, kShown},
      {"full_tables_past_the_limit.png", EmptyBlock::FullTables, 0, 3200, refused},
      {"full_tables_8m.png", EmptyBlock::FullTables, kDataFileCap, 0, refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Bytes png = c.file_size
                          ? testing::empty_block_bomb(c.file_size, c.kind)
                          : testing::png_in_chunks(1, 1, 8, 2, false,
                                                   testing::empty_blocks_then(c.empty_blocks, c.kind, row));
    ASSERT_LE(png.size(), kDataFileCap);
    if (c.file_size) {
      EXPECT_GT(png.size(), c.file_size - 100);
    }
    // Valid image data: it inflates to the one row (the largest take a
    // second to check, and are made as the others are).
    if (png.size() < (2 << 20)) {
      const Bytes data = testing::image_data_of(png);
      Bytes inflated(16);
      uLongf inflated_size = uLongf(inflated.size());
      ASSERT_EQ(uncompress(inflated.data(), &inflated_size, data.data(), uLong(data.size())), Z_OK);
      ASSERT_EQ(Bytes(inflated.begin(), inflated.begin() + long(inflated_size)), row);
    }

    EXPECT_EQ(load(c.file, png), c.told);
    if (c.told == kShown) {
      const DecodedPicture picture = decode_picture(png);
      ASSERT_TRUE(picture.page);
      EXPECT_EQ(picture.page->argb, std::vector<uint32_t>{0xFF000000u | testing::kBombPixel});
    }
  }
}

// The costliest rows a PNG can have (the largest picture, interlaced and
// 16-bit, every row through Paeth's predictor) took 0.89 s, and up to 1.9
// s on a busy machine, with 28,105 empty blocks of the largest tables
// before them, each of which zlib builds twice. The blocks' tables are
// costed by their size, and such a file is refused; one with a table for
// every row of every pass, as an encoder that flushes each row writes it,
// is shown.
TEST_F(HostilePngBmp, DeflateTablesAreCostedByTheirSize) {
  struct Case {
    const char* file;
    size_t full_table_blocks;
    std::string told;
  };
  const Case cases[] = {
      {"a_table_every_row.png", 7680, kShown},
      {"costliest_tables.png", 28'105, "its image data has far more deflate blocks than its rows need"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Bytes png = testing::largest_paeth_png(c.full_table_blocks);
    ASSERT_LE(png.size(), kDataFileCap);
    EXPECT_EQ(load(c.file, png), c.told);
  }
}

// A picture's top-left 640 x 480 is all the page shows, so it is all that
// is decoded: the largest 16-bit pictures took 1.7 s and 263 MB as whole
// pages. An interlaced one needs every pass, the last only as far as the
// last kept row.
TEST_F(HostilePngBmp, TheLargestPngsKeepTheirTopLeftOnly) {
  for (bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced ? "interlaced" : "not interlaced");
    const Bytes png = testing::largest_rgba16_png(interlaced, 0);
    const DecodedPicture picture = decode_picture(png);
    ASSERT_TRUE(picture.page) << picture.problem;
    EXPECT_TRUE(picture.damage.empty()) << picture.damage;
    ASSERT_EQ(picture.page->width, kKeptPictureWidth);
    ASSERT_EQ(picture.page->height, kKeptPictureHeight);
    for (uint32_t y = 0; y < 480; ++y)
      for (uint32_t x = 0; x < 640; ++x) {
        const uint32_t want = 0xFF000000u | uint32_t(testing::largest_png_level(x, y, 0)) << 16 |
                              uint32_t(testing::largest_png_level(x, y, 1)) << 8 |
                              testing::largest_png_level(x, y, 2);
        ASSERT_EQ(picture.page->argb[size_t(y) * 640 + x], want) << x << "," << y;
      }
  }
}

// Every layout LodePNG took, with pixels of every level: libpng keeps the
// high byte of a 16-bit sample as LodePNG did, widens grey the same way,
// and drops alpha and transparency. Both at a small size and at one wider
// and taller than what is kept.
TEST_F(HostilePngBmp, PngsDecodeAsLodePngDecodedThem) {
  const testing::PngColour layouts[] = {
      {LCT_GREY, 1}, {LCT_GREY, 2},  {LCT_GREY, 4},       {LCT_GREY, 8},       {LCT_GREY, 16},
      {LCT_RGB, 8},  {LCT_RGB, 16},  {LCT_PALETTE, 1},    {LCT_PALETTE, 4},    {LCT_PALETTE, 8},
      {LCT_RGBA, 8}, {LCT_RGBA, 16}, {LCT_GREY_ALPHA, 8}, {LCT_GREY_ALPHA, 16}};
  const unsigned sizes[][2] = {{7, 5}, {643, 483}};
  for (const testing::PngColour& layout : layouts) {
    for (const auto& size : sizes) {
      for (unsigned interlace : {0u, 1u}) {
        SCOPED_TRACE(testing::png_case_name(layout, size[0], size[1], interlace));
        const unsigned width = size[0], height = size[1];
        const bool sixteen = layout.bit_depth == 16;
        const size_t channels = layout.type == LCT_GREY || layout.type == LCT_PALETTE ? 1
                                : layout.type == LCT_GREY_ALPHA                       ? 2
                                : layout.type == LCT_RGB                              ? 3
                                                                                      : 4;
        const unsigned levels = 1u << layout.bit_depth;
        Bytes raw;  // big-endian samples, one to a byte below 16 bits
        uint32_t noise = width * 7 + height;
        for (size_t i = 0; i < size_t(width) * height * channels; ++i) {
          noise = noise * 1664525u + 1013904223u;
          const unsigned value = (noise >> 8) % levels;
          if (sixteen) raw.push_back(uint8_t(value >> 8));
          raw.push_back(uint8_t(value));
        }
        testing::PngLayout png_layout{layout.type, layout.bit_depth, interlace == 1};
        if (layout.type == LCT_PALETTE) {
          for (unsigned i = 0; i < levels; ++i) {
            const uint32_t alpha = i % 3 ? 255 : i * 5 % 256;  // a transparency chunk too
            png_layout.palette.push_back(alpha << 24 | (i * 37 % 256) << 16 | (255 - i) << 8 | i * 11 % 256);
          }
        }
        if (layout.bit_depth < 8) {  // packed, rows starting on a byte
          Bytes packed;
          for (unsigned y = 0; y < height; ++y) {
            unsigned bits = 0, held = 0;
            for (unsigned x = 0; x < width; ++x) {
              held = held << layout.bit_depth | raw[size_t(y) * width + x];
              bits += layout.bit_depth;
              if (bits == 8) packed.push_back(uint8_t(held)), bits = held = 0;
            }
            if (bits) packed.push_back(uint8_t(held << (8 - bits)));
          }
          raw = packed;
        }
        const Bytes png =
            testing::lodepng_encode_as(raw, width, height, png_layout, layout.type, layout.bit_depth);

        unsigned char* rgba = nullptr;
        unsigned lode_width = 0, lode_height = 0;
        ASSERT_EQ(lodepng_decode32(&rgba, &lode_width, &lode_height, png.data(), png.size()), 0u);
        std::vector<uint32_t> want;
        for (unsigned y = 0; y < std::min(height, 480u); ++y)
          for (unsigned x = 0; x < std::min(width, 640u); ++x) {
            const unsigned char* px = rgba + (size_t(y) * width + x) * 4;
            want.push_back(0xFF000000u | uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2]);
          }
        std::free(rgba);
        const DecodedPicture picture = decode_picture(png);
        ASSERT_TRUE(picture.page) << picture.problem;
        EXPECT_TRUE(picture.damage.empty()) << picture.damage;
        EXPECT_EQ(picture.page->width, int(std::min(width, 640u)));
        EXPECT_EQ(picture.page->argb, want);
      }
    }
  }
}

// A picture whose data ends before its last row passed in silence. It is
// shown as far as it goes, the rest black, and the player told; a PNG or
// BMP cut in its headers is refused.
TEST_F(HostilePngBmp, PicturesCutShortAreShownAsFarAsTheyGoAndNamed) {
  Bytes rgb;
  for (uint32_t y = 0; y < 96; ++y)
    for (uint32_t x = 0; x < 64; ++x) {
      const uint32_t pixel = testing::bmp_test_pixel(x, y);
      rgb.insert(rgb.end(), {uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)});
    }
  const auto png_of = [&](bool interlaced) {
    // Stored, so a cut falls between known rows.
    return testing::lodepng_encode_as(rgb, 64, 96, {LCT_RGB, 8, interlaced, {}, true}, LCT_RGB);
  };
  const Bytes png = png_of(false), interlaced = png_of(true);
  const size_t data_at = 8 + 25 + 8;  // signature, header chunk, the data chunk's length and type
  const size_t row = 1 + 64 * 3;
  // Cut after 40 rows (a zlib header and a stored block header first).
  const Bytes cut_png(png.begin(), png.begin() + long(data_at + 2 + 5 + 40 * row));
  // The same rows in a whole data chunk, and the end chunk after it.
  Bytes ended_png(png.begin(), png.begin() + long(data_at - 8));
  testing::append_png_chunk(ended_png, "IDAT", Bytes(cut_png.begin() + long(data_at), cut_png.end()));
  testing::append_png_chunk(ended_png, "IEND", {});

  const testing::BmpLayoutOf bottom_up{24, false}, top_down{24, true};
  const Bytes bmp = testing::bmp_in_layout(64, 96, bottom_up),
              top_bmp = testing::bmp_in_layout(64, 96, top_down);
  const size_t bmp_row = 64 * 3;
  const Bytes wide_bmp = testing::bmp_in_layout(1000, 481, bottom_up);  // 1,443,054 bytes
  const Bytes palette_bmp = testing::palette_bmp(16, 4, 8, 256);
  struct Case {
    const char* file;
    Bytes bytes;
    std::string told;
    int rows_kept;  // shown: the rows from the top as they should be (-1 from the bottom)
  };
  const Case cases[] = {
      {"cut.png", cut_png, kCutShort, 40},
      {"cut_then_ended.png", ended_png, kCutShort, 40},
      {"cut_interlaced.png", Bytes(interlaced.begin(), interlaced.begin() + long(interlaced.size() * 3 / 4)),
       kCutShort, 0},
      {"cut_in_header.png", Bytes(png.begin(), png.begin() + 20), "its data ends before its first row", 0},
      {"cut_bottom_up.bmp", testing::bmp_cut_to(bmp, 54 + 30 * bmp_row), kCutShort, -30},
      {"cut_top_down.bmp", testing::bmp_cut_to(top_bmp, 54 + 30 * bmp_row), kCutShort, 30},
      {"unpadded_last_row.bmp", testing::bmp_cut_to(testing::bmp_in_layout(3, 2, bottom_up), 54 + 12 + 9),
       kShown, 2},
      {"header_alone.bmp", testing::bmp_header_alone(4096), kCutShort, 0},
      // Cut without its length field rewritten, as a copy that stopped
      // writes it: was not taken for a BMP at all.
      {"cut_length_kept.bmp", Bytes(bmp.begin(), bmp.begin() + long(54 + 30 * bmp_row)), kCutShort, -30},
      {"cut_wide_length_kept.bmp", Bytes(wide_bmp.begin(), wide_bmp.begin() + 500'000), kCutShort, -165},
      {"cut_in_header.bmp", Bytes(bmp.begin(), bmp.begin() + 40), "its data ends before its first row", 0},
      {"cut_in_palette.bmp", Bytes(palette_bmp.begin(), palette_bmp.begin() + 14 + 40 + 100),
       "its data ends before its first row", 0},
  };
  ::testing::internal::CaptureStderr();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(load(c.file, c.bytes), c.told);
    const DecodedPicture picture = decode_picture(c.bytes);
    if (!picture.page) continue;
    const Page& page = *picture.page;
    if (std::string(c.file).starts_with("header_alone")) {
      EXPECT_EQ(page.width, 640);
      EXPECT_EQ(page.height, 480);
      for (uint32_t pixel : page.argb) ASSERT_EQ(pixel, 0xFF000000u);
      continue;
    }
    // The rows the file holds are whole; those a row or more past the
    // cut are black.
    const int height = page.height, whole_from = c.rows_kept >= 0 ? 0 : height + c.rows_kept,
              whole_to = c.rows_kept >= 0 ? c.rows_kept : height;
    for (int y = 0; y < height; ++y) {
      const bool whole = y >= whole_from && y < whole_to;
      const bool black = c.rows_kept != 0 && (y < whole_from - 1 || y > whole_to);
      for (int x = 0; x < page.width; ++x) {
        const uint32_t pixel = page.argb[size_t(y) * size_t(page.width) + size_t(x)];
        if (whole) {
          ASSERT_EQ(pixel, 0xFF000000u | testing::bmp_test_pixel(uint32_t(x), uint32_t(y))) << x << "," << y;
        }
        if (black) {
          ASSERT_EQ(pixel, 0xFF000000u) << x << "," << y;
        }
      }
    }
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  for (size_t at = 0; at < said.size(); at = said.find('\n', at) + 1)
    EXPECT_EQ(said.compare(at, 12, "last-fleet: "), 0) << said.substr(at);
  EXPECT_TRUE(backend.error_boxes().empty());
}

// Every BMP layout stb_image reads, stored bottom row first as most are or
// top row first (a negative height), which was refused as "not a picture
// that can be decoded". Each shows the same picture the right way up; one
// larger than the page keeps its top-left.
TEST_F(HostilePngBmp, BmpsShowTheRightWayUpInEveryLayout) {
  const testing::BmpLayoutOf layouts[] = {
      {1}, {4}, {8}, {16}, {24}, {32}, {16, false, true}, {32, false, true}};
  const uint32_t sizes[][2] = {{5, 3}, {9, 1}, {701, 483}};
  for (testing::BmpLayoutOf layout : layouts) {
    for (const auto& size : sizes) {
      for (bool top_down : {false, true}) {
        layout.top_down = top_down;
        SCOPED_TRACE(std::to_string(layout.bits) + " bits" + (layout.bitfields ? " with masks " : " ") +
                     std::to_string(size[0]) + "x" + std::to_string(size[1]) + (top_down ? " top down" : ""));
        const Bytes bmp = testing::bmp_in_layout(size[0], size[1], layout);
        EXPECT_EQ(load("picture.bmp", bmp), kShown);
        const DecodedPicture picture = decode_picture(bmp);
        ASSERT_TRUE(picture.page) << picture.problem;
        const uint32_t width = std::min(size[0], 640u), height = std::min(size[1], 480u);
        ASSERT_EQ(picture.page->width, int(width));
        ASSERT_EQ(picture.page->height, int(height));
        for (uint32_t y = 0; y < height; ++y)
          for (uint32_t x = 0; x < width; ++x)
            ASSERT_EQ(picture.page->argb[size_t(y) * width + x],
                      0xFF000000u | testing::bmp_shown_pixel(x, y, layout))
                << x << "," << y;
      }
    }
  }
}

// stb_image fills only the palette entries a BMP gives, so a pixel whose
// index went past them showed whatever its stack held: an 8-bit picture
// with 40 colours and indices up to 178 came out different from one run to
// the next. Such pixels are black. stb_image also counted the palette of
// the 12-byte header of the first BMPs four entries short, so the last
// four colours of a full one were never read; they are shown as given.
TEST_F(HostilePngBmp, PaletteIndicesPastThePaletteAreBlack) {
  struct Case {
    const char* name;
    uint32_t width;
    int bits;
    uint32_t entries;
    bool core;
  };
  const Case cases[] = {
      {"8 bits, 40 colours, indices to 178", 60, 8, 40, false},
      {"8 bits, every colour", 300, 8, 256, false},
      {"4 bits, 3 colours", 21, 4, 3, false},
      {"1 bit, 1 colour", 13, 1, 1, false},
      {"12-byte header, 8 bits, every colour", 300, 8, 256, true},
      {"12-byte header, 8 bits, 40 colours", 300, 8, 40, true},
      {"12-byte header, 4 bits, 5 colours", 21, 4, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    constexpr uint32_t kHeight = 3;
    const DecodedPicture picture =
        decode_picture(testing::palette_bmp(c.width, kHeight, c.bits, c.entries, c.core));
    ASSERT_TRUE(picture.page) << picture.problem;
    EXPECT_EQ(picture.damage, "");
    ASSERT_EQ(picture.page->width, int(c.width));
    ASSERT_EQ(picture.page->height, int(kHeight));
    for (uint32_t y = 0; y < kHeight; ++y)
      for (uint32_t x = 0; x < c.width; ++x) {
        const uint32_t index = testing::palette_bmp_index(x, y, c.bits);
        const uint32_t want = index < c.entries ? testing::palette_bmp_colour(index) : 0;
        ASSERT_EQ(picture.page->argb[size_t(y) * c.width + x], 0xFF000000u | want) << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace fleet
