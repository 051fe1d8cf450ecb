// JPEG files built against the decoder's work and its view of a picture:
// scans that cost too much for the bytes they take, files that end early or
// hold no picture data, and pictures larger than the screen, of which only
// the top-left part is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hostile_jpegs.hpp"
#include "picture_folder.hpp"
#include "platform/data_read.hpp"
#include "platform/decode/jpeg_decode.h"
#include "platform/decode/picture_decode.hpp"

namespace fleet {
namespace {

using testing::Bytes;
using testing::CoefficientJpeg;

constexpr const char* kShown = "shown";
constexpr const char* kTooMuchWork = "its scans go over the picture too many times";
constexpr const char* kArithmeticTooLarge =
    "an arithmetic-coded picture this large would take too long to decode";
constexpr const char* kTooDetailed = "a picture this large and detailed would take too long to decode";

class HostileJpegs : public testing::PictureFolder {
 protected:
  std::string load(const std::string& file, const Bytes& bytes) { return told_on_load(file, bytes); }
};

// What the decoder says of `jpeg` with pictures up to `largest_side`: why
// it is refused, "" when decoded (and not damaged), or what is damaged.
std::string refusal_of(const Bytes& jpeg, unsigned largest_side) {
  FleetJpeg out;
  fleet_jpeg_decode(jpeg.data(), jpeg.size(), largest_side, &out);
  std::free(out.pixels);
  if (out.outcome == FLEET_JPEG_DECODED) return out.damage[0] ? "damaged: " + std::string(out.damage) : "";
  return out.outcome == FLEET_JPEG_REFUSED ? std::string(out.problem) : "too large";
}

// Grey pixels of width x height red, green, blue samples.
Bytes grey_rgb(int width, int height) { return Bytes(size_t(width) * size_t(height) * 3, 0x80); }

// A progressive picture of `width` x `height` pixels at full colour, with a
// restart interval of one MCU, whose every interval is there and empty:
// libjpeg decodes each from zero bits. A few bytes an interval.
Bytes empty_restarts_jpeg(uint16_t width, uint16_t height) {
  CoefficientJpeg picture{.width = 16,
                          .height = 16,
                          .components = 3,
                          .restart_interval = 1,
                          .dc = 100,
                          .ac = 100,
                          .alternate = true};
  picture.scans = {{3, {0, 1, 2}, 0, 0, 0, 0}};
  for (int c = 0; c < 3; ++c) picture.scans.push_back({1, {c}, 1, 63, 0, 1});
  for (int c = 0; c < 3; ++c) picture.scans.push_back({1, {c}, 1, 63, 1, 0});
  const size_t blocks = (size_t(width) + 7) / 8 * ((size_t(height) + 7) / 8);  // an MCU in every scan
  return testing::with_declared_size(
      testing::with_empty_restart_intervals(jpeg_of_coefficients(picture), blocks), width, height);
}

// Arithmetic coding packs a scan that makes libjpeg work for every
// coefficient of every block into a few bytes: a refinement of all 63 AC
// coefficients repeated over a picture of 2312 x 2320 pixels took 1.8 s in
// a 700 KB file, and each arithmetic block of large coefficients 10 us. A
// Huffman-coded scan decodes each restart interval, even an empty one. The
// scans are costed from the file's markers, and a file that would take too
// long, or has more than 100 scans, is refused before any scan is decoded.
TEST_F(HostileJpegs, CostlyScansAreRefusedBeforeTheyAreDecoded) {
  CoefficientJpeg large_coefficients{
      .width = 2048, .height = 2048, .components = 3, .arithmetic = true, .dc = 0, .ac = 16384};
  for (int c = 0; c < 3; ++c) large_coefficients.scans.push_back({1, {c}, 0, 63, 0, 0});
  const Bytes rgb = testing::detailed_rgb(640, 480);
  struct Case {
    const char* file;
    Bytes bytes;
    std::string told;
  };
  const Case cases[] = {
      {"refined_100_times.jpg", testing::dense_refinement_jpeg(2312, 2320, 100, true),
       "not shown: " + std::string(kTooMuchWork)},
      {"refined_32_times.jpg", testing::dense_refinement_jpeg(4096, 4096, 32, true),
       "not shown: " + std::string(kTooMuchWork)},
      {"refined_101_times.jpg", testing::dense_refinement_jpeg(2312, 2320, 101, true),
       "not shown: it has more than 100 scans"},
      // One pass over each block: too large, not too many scans.
      {"large_coefficients.jpg", jpeg_of_coefficients(large_coefficients),
       "not shown: " + std::string(kArithmeticTooLarge)},
      {"empty_restarts.jpg", empty_restarts_jpeg(4096, 4096), "not shown: " + std::string(kTooMuchWork)},
      // Worth decoding: each interval of a picture of the game's size.
      {"empty_restarts_small.jpg", empty_restarts_jpeg(640, 480),
       "shown as far as it goes: Corrupt JPEG data: premature end of data segment"},
      // The same scans at the game's size take a few milliseconds.
      {"refined_small.jpg", testing::dense_refinement_jpeg(640, 480, 100, true), kShown},
      {"refined_small_101.jpg", testing::dense_refinement_jpeg(64, 48, 101, true),
       "not shown: it has more than 100 scans"},
      {"arithmetic.jpg", testing::encode_jpeg(rgb, 640, 480, JCS_RGB, {.arithmetic = true}), kShown},
      {"arithmetic_progressive.jpg",
       testing::encode_jpeg(rgb, 640, 480, JCS_RGB, {.progressive = true, .arithmetic = true}), kShown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_LE(c.bytes.size(), kDataFileCap);
    EXPECT_EQ(load(c.file, c.bytes), c.told);
  }
}

// The work allowed grows with the area of the largest picture, and valid
// Huffman-coded pictures at the largest side fit in it, as detailed as the
// data-file cap allows (a sixteenth of it here), but for one kind: a
// progressive picture with colour at full resolution, which libjpeg holds
// whole as coefficients (96 MiB at 4096 pixels a side) and which took 0.85
// to 1.2 s. Checked against a largest side of 1024, so the pictures stay
// small; the benchmark decodes them at 4096. Arithmetic-coded pictures
// cost more for their blocks: progressive ones are taken up to about a
// million pixels (the test above shows the game's size).
TEST(JpegWork, ValidPicturesAtTheLargestSideAreDecoded) {
  constexpr int kSide = 1024;
  const Bytes detailed = testing::detailed_rgb(kSide, kSide);
  struct Case {
    const char* name;
    Bytes bytes;
    std::string problem;  // empty: decoded
  };
  const Case cases[] = {
      {"baseline", testing::encode_jpeg(detailed, kSide, kSide, JCS_RGB, {}), ""},
      {"progressive", testing::encode_jpeg(detailed, kSide, kSide, JCS_RGB, {.progressive = true}),
       kTooDetailed},
      {"progressive at half colour resolution",
       testing::encode_jpeg(detailed, kSide, kSide, JCS_RGB, {.progressive = true, .subsampled = true}), ""},
      {"progressive at photographic quality",
       testing::encode_jpeg(detailed, kSide, kSide, JCS_RGB, {.progressive = true, .quality = 50}), ""},
      {"one scan per component",
       testing::encode_jpeg(detailed, kSide, kSide, JCS_RGB, {.scan_per_component = true}), ""},
      {"one scan per component at half colour resolution",
       testing::encode_jpeg(detailed, kSide, kSide, JCS_RGB,
                            {.scan_per_component = true, .subsampled = true}),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LE(c.bytes.size(), kDataFileCap / 16);
    EXPECT_EQ(refusal_of(c.bytes, kSide), c.problem);
  }
}

// Pictures of 2048 pixels a side, as detailed as an encoder writes them
// under the cap, are all shown at the real largest side.
TEST(JpegWork, TheCostliestPicturesOf2048ASideAreDecoded) {
  constexpr int kSide = 2048;
  const Bytes detailed = testing::detailed_rgb(kSide, kSide);
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"progressive",
       testing::encode_jpeg(detailed, kSide, kSide, JCS_RGB, {.progressive = true, .quality = 100})},
      {"one scan per component",
       testing::encode_jpeg(detailed, kSide, kSide, JCS_RGB, {.scan_per_component = true, .quality = 98})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LE(c.bytes.size(), kDataFileCap);
    ASSERT_GT(c.bytes.size(), kDataFileCap / 2);
    EXPECT_EQ(refusal_of(c.bytes, kLargestPictureSide), "");
  }
}

// Valid arithmetic-coded pictures were refused because "its scans go over
// the picture too many times", which they do not. Each is shown, or
// refused for its real reason: arithmetic coding can pack a block that
// takes libjpeg microseconds into a byte, so a large one is costed at its
// worst. A sequential one is costed by the rows down to the last kept one.
TEST_F(HostileJpegs, ArithmeticCodedPicturesAreShownOrRefusedByName) {
  const std::string too_large = "not shown: " + std::string(kArithmeticTooLarge);
  struct Case {
    const char* file;
    int width, height;
    testing::JpegLayout layout;
    std::string told;
  };
  const Case cases[] = {
      {"progressive_1279x1001.jpg", 1279, 1001, {.progressive = true, .arithmetic = true}, too_large},
      {"progressive_1920x1080.jpg",
       1920,
       1080,
       {.progressive = true, .arithmetic = true, .subsampled = true},
       kShown},
      {"progressive_2048x2048.jpg",
       2048,
       2048,
       {.progressive = true, .arithmetic = true, .subsampled = true},
       too_large},
      {"sequential_3000x2000.jpg", 3000, 2000, {.arithmetic = true}, too_large},
      {"sequential_4096x2000.jpg", 4096, 2000, {.arithmetic = true, .subsampled_across = true}, too_large},
      {"sequential_2400x2000.jpg", 2400, 2000, {.arithmetic = true}, kShown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(load(c.file, testing::encode_jpeg(testing::detailed_rgb(c.width, c.height), c.width, c.height,
                                                JCS_RGB, c.layout)),
              c.told);
  }
}

// `insert` put before the end marker.
Bytes before_the_end(Bytes jpeg, const Bytes& insert) {
  jpeg.insert(jpeg.end() - 2, insert.begin(), insert.end());
  return jpeg;
}

Bytes dht_segment(const Bytes& tables) {
  Bytes segment = {0xFF, 0xC4, uint8_t((tables.size() + 2) >> 8), uint8_t(tables.size() + 2)};
  segment.insert(segment.end(), tables.begin(), tables.end());
  return segment;
}

// `insert` put before every scan header.
Bytes before_each_scan(const Bytes& jpeg, const Bytes& insert) {
  Bytes out;
  for (size_t i = 0; i < jpeg.size(); ++i) {
    if (i + 1 < jpeg.size() && jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA)
      out.insert(out.end(), insert.begin(), insert.end());
    out.push_back(jpeg[i]);
  }
  return out;
}

// The scans are costed from the markers as libjpeg follows them, and a scan
// libjpeg finds where the walk found none refuses the picture; so what
// libjpeg passes over between scans must not hide one, nor end the walk.
TEST(JpegWalk, WhatLibjpegPassesOverBetweenScansIsPassedOver) {
  const Bytes jpeg =
      testing::encode_jpeg(testing::detailed_rgb(64, 48), 64, 48, JCS_RGB, {.progressive = true});
  FleetJpeg whole;
  fleet_jpeg_decode(jpeg.data(), jpeg.size(), kLargestPictureSide, &whole);
  ASSERT_EQ(whole.outcome, FLEET_JPEG_DECODED) << whole.problem;
  const std::vector<uint32_t> pixels(whole.pixels, whole.pixels + 64 * 48);
  std::free(whole.pixels);
  struct Case {
    const char* name;
    Bytes insert;
  };
  const Case cases[] = {
      {"fill bytes", {0xFF, 0xFF, 0xFF}},
      {"stray bytes", {0x12, 0xFF, 0x00, 0x34}},
      {"restart markers", {0xFF, 0xD3, 0xFF, 0xD7}},
      {"a comment", {0xFF, 0xFE, 0x00, 0x05, 'a', 'b', 'c'}},
      {"a comment of no length", {0xFF, 0xFE, 0x00, 0x00}},
      {"an application segment of length one", {0xFF, 0xE5, 0x00, 0x01}},
      {"a restart interval of none", {0xFF, 0xDD, 0x00, 0x04, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes odd = before_each_scan(jpeg, c.insert);
    FleetJpeg out;
    fleet_jpeg_decode(odd.data(), odd.size(), kLargestPictureSide, &out);
    EXPECT_EQ(out.outcome, FLEET_JPEG_DECODED) << out.problem;
    if (out.pixels) {
      EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), out.pixels));
    }
    std::free(out.pixels);
  }
}

// A progressive file is decoded whole into libjpeg's buffer of every
// coefficient before its first row comes out, and libjpeg refuses a bad
// Huffman table only when a scan comes to use it: a thousand-byte file of
// headers declaring 4096 x 4096 pixels had it zero and touch 96 MiB first.
// What libjpeg will refuse after its first scan is refused from the
// markers; what it refuses at its first scan it refuses itself, at once;
// and a bad table no scan uses, or one after the scan of a file read row by
// row, which libjpeg never comes to, refuses nothing.
TEST(JpegWalk, TablesLibjpegRefusesAfterItsFirstScanAreRefusedFirst) {
  const Bytes progressive =
      testing::encode_jpeg(testing::detailed_rgb(64, 48), 64, 48, JCS_RGB, {.progressive = true});
  const Bytes baseline = testing::encode_jpeg(testing::detailed_rgb(64, 48), 64, 48, JCS_RGB);
  const size_t tables = testing::segments_of(progressive, 0xC4).size();
  Bytes too_many_codes = testing::huffman_table(0x10, {}, Bytes(257, 7));
  too_many_codes[15] = 2, too_many_codes[16] = 255;
  const Bytes unused_bad_table = dht_segment(testing::oversubscribed_table(0x13));
  const std::string damaged = "its Huffman tables are damaged";
  struct Case {
    const char* name;
    Bytes bytes;
    std::string problem;  // empty: decoded; ending in ": ", libjpeg's own words follow
  };
  const Case cases[] = {
      {"the largest headers, their last table bad", testing::largest_progressive_with_a_bad_last_table(),
       damaged},
      {"last table oversubscribed",
       testing::with_huffman_tables_replaced(progressive, 0, testing::oversubscribed_table(0x10)), damaged},
      {"last table of more than 256 codes",
       testing::with_huffman_tables_replaced(progressive, 0, too_many_codes), damaged},
      {"last table numbered past the four",
       testing::with_huffman_tables_replaced(progressive, 0, testing::huffman_table(0x14, {1}, {0})),
       damaged},
      {"last scan's table never defined", testing::with_scan_header_byte(progressive, 0, 6, 0x03),
       "a scan uses a Huffman table the file does not define"},
      {"last scan refining two bits", testing::with_scan_header_byte(progressive, 0, 9, 0x20),
       "one of its scan headers is damaged"},
      {"a table of too many codes after the last scan",
       before_the_end(progressive, dht_segment(too_many_codes)), damaged},
      {"first table's symbol past 15",
       testing::with_huffman_tables_replaced(progressive, tables - 1,
                                             testing::huffman_table(0x00, {0, 1}, {16})),
       "libjpeg cannot decode it: "},
      {"a bad table no scan uses", before_each_scan(progressive, unused_bad_table), ""},
      {"a bad table no scan of a baseline file uses", before_each_scan(baseline, unused_bad_table), ""},
      {"a table of too many codes after a baseline file's scan",
       before_the_end(baseline, dht_segment(too_many_codes)), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string problem = refusal_of(c.bytes, kLargestPictureSide);
    if (c.problem.ends_with(": ")) {
      EXPECT_TRUE(problem.starts_with(c.problem)) << problem;
    } else {
      EXPECT_EQ(problem, c.problem);
    }
  }
  EXPECT_LT(testing::largest_progressive_with_a_bad_last_table().size(), 1500u);
}

// libjpeg's own decode of the whole picture, as 0xFFRRGGBB rows.
struct WholePicture {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;
};

WholePicture decode_whole(const Bytes& jpeg) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  WholePicture whole{int(cinfo.output_width), int(cinfo.output_height), {}};
  std::vector<unsigned char> row(size_t(whole.width) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    unsigned char* line = row.data();
    jpeg_read_scanlines(&cinfo, &line, 1);
    for (int x = 0; x < whole.width; ++x)
      whole.argb.push_back(0xFF000000u | uint32_t(row[size_t(x) * 3]) << 16 |
                           uint32_t(row[size_t(x) * 3 + 1]) << 8 | row[size_t(x) * 3 + 2]);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return whole;
}

Bytes file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The game puts a picture at the top-left corner of the 640 x 480 screen,
// so only that part of one is decoded, and it is the same, pixel for pixel,
// as that part of the whole picture: the shipped pictures, and larger ones
// at either sampling, baseline and progressive.
TEST(JpegKeptPart, OnlyTheTopLeftPartIsKeptAsTheWholePictureHasIt) {
  struct Case {
    std::string name;
    Bytes bytes;
  };
  std::vector<Case> cases = {{"title.jpg", file_bytes(std::string(FLEET_DATA_DIR) + "/title.jpg")},
                             {"intro.jpg", file_bytes(std::string(FLEET_DATA_DIR) + "/intro.jpg")}};
  const int sizes[][2] = {{1000, 700}, {701, 300}, {300, 701}, {640, 480}, {33, 17}};
  for (const auto& size : sizes) {
    const Bytes rgb = testing::detailed_rgb(size[0], size[1]);
    const std::string name = std::to_string(size[0]) + "x" + std::to_string(size[1]);
    cases.push_back({name + " full colour", testing::encode_jpeg(rgb, size[0], size[1], JCS_RGB)});
    cases.push_back(
        {name + " subsampled", testing::encode_jpeg(rgb, size[0], size[1], JCS_RGB, {.subsampled = true})});
    cases.push_back(
        {name + " subsampled progressive",
         testing::encode_jpeg(rgb, size[0], size[1], JCS_RGB, {.progressive = true, .subsampled = true})});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.bytes.size(), 2u);
    const WholePicture whole = decode_whole(c.bytes);
    const DecodedPicture picture = decode_picture(c.bytes);
    ASSERT_TRUE(picture.page) << picture.problem;
    EXPECT_EQ(picture.damage, "");
    const int width = std::min(whole.width, kKeptPictureWidth),
              height = std::min(whole.height, kKeptPictureHeight);
    ASSERT_EQ(picture.page->width, width);
    ASSERT_EQ(picture.page->height, height);
    std::vector<uint32_t> kept;
    for (int y = 0; y < height; ++y)
      kept.insert(kept.end(), whole.argb.begin() + long(y) * whole.width,
                  whole.argb.begin() + long(y) * whole.width + width);
    EXPECT_TRUE(picture.page->argb == kept);
  }
}

// A picture whose data ends before its last row was shown in silence, the
// rows it lacks grey; one of headers alone took 0.4 s and 135 MB to come
// out all grey. The player is now told, and one with no data at all is
// refused before anything is decoded. Rows below the kept part are never
// read, so a file cut short there is whole as far as the game shows it.
TEST_F(HostileJpegs, APictureCutShortIsNamed) {
  const Bytes rgb = testing::detailed_rgb(64, 48);
  const Bytes baseline = testing::encode_jpeg(rgb, 64, 48, JCS_RGB);
  const Bytes progressive = testing::encode_jpeg(rgb, 64, 48, JCS_RGB, {.progressive = true});
  const Bytes tall = testing::encode_jpeg(testing::detailed_rgb(64, 2000), 64, 2000, JCS_RGB);
  const Bytes large_progressive =
      testing::encode_jpeg(grey_rgb(64, 48), 64, 48, JCS_RGB, {.progressive = true});
  const size_t data = testing::scan_data_at(baseline);
  ASSERT_LT(data, baseline.size());
  const std::string ends_early = "shown as far as it goes: Premature end of JPEG file";
  struct Case {
    const char* file;
    Bytes bytes;
    std::string told;
  };
  const Case cases[] = {
      {"whole.jpg", baseline, kShown},
      {"cut_in_data.jpg",
       Bytes(baseline.begin(), baseline.begin() + long(data + (baseline.size() - data) / 2)), ends_early},
      {"cut_progressive.jpg", Bytes(progressive.begin(), progressive.end() - long(progressive.size() / 3)),
       ends_early},
      // libjpeg cannot tell a file that lacks only its end marker from one
      // cut short (in arithmetic-coded data, not at all), so it is named.
      {"no_end_marker.jpg", Bytes(baseline.begin(), baseline.end() - 2), ends_early},
      {"cut_below_the_screen.jpg", Bytes(tall.begin(), tall.end() - long(tall.size() / 2)), kShown},
      {"cut_above_the_bottom.jpg", Bytes(tall.begin(), tall.begin() + long(tall.size() / 5)), ends_early},
      {"headers_alone.jpg", testing::with_scan_data_cut(baseline), "not shown: it holds no picture data"},
      {"headers_alone_large.jpg",
       testing::with_declared_size(testing::with_scan_data_cut(large_progressive), 4096, 4096),
       "not shown: it holds no picture data"},
      {"one_byte_of_data.jpg", testing::with_scan_data_cut(progressive, 1),
       "shown as far as it goes: Corrupt JPEG data: premature end of data segment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(load(c.file, c.bytes), c.told);
  }
  EXPECT_TRUE(backend.error_boxes().empty());
}

}  // namespace
}  // namespace fleet
