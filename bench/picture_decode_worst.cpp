// The costliest pictures a data file can hold, decoded as the game loads
// them: each must be decoded or refused within a second.
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/platform/hostile_jpegs.hpp"
#include "../tests/platform/hostile_pictures.hpp"
#include "../tests/platform/hostile_png_bmp.hpp"
#include "platform/data_read.hpp"
#include "platform/decode/picture_decode.hpp"

namespace {

using fleet::testing::Bytes;

// Decodes `bytes` over and over; `decodes` says whether the picture should
// come out or be refused, so a benchmark cannot pass by failing early.
void decode(benchmark::State& state, const Bytes& bytes, bool decodes) {
  if (bytes.size() > fleet::kDataFileCap) {
    state.SkipWithError("over the data-file cap");
    return;
  }
  for (auto _ : state) {
    fleet::DecodedPicture picture = fleet::decode_picture(bytes);
    if (picture.page.has_value() != decodes) {
      state.SkipWithError(("unexpected outcome: " + picture.problem).c_str());
      return;
    }
    benchmark::DoNotOptimize(picture);
  }
  state.counters["file_MiB"] = double(bytes.size()) / (1 << 20);
}

constexpr int kLargest = fleet::kLargestPictureSide;

Bytes grey_rgb(int side) { return Bytes(size_t(side) * size_t(side) * 3, 0x80); }

// Fine detail everywhere, so the scan data is as dense as the cap allows
// and Huffman decoding has the most to read.
Bytes detailed_rgb(int side) { return fleet::testing::detailed_rgb(side, side); }

void BM_ScanBomb(benchmark::State& state) {
  static const Bytes bomb = fleet::testing::scan_bomb(fleet::kDataFileCap);
  decode(state, bomb, false);
}
BENCHMARK(BM_ScanBomb)->Unit(benchmark::kMillisecond);

// The largest progressive picture is held whole as coefficients (96 MiB),
// which takes most of the work allowed; libjpeg's ten scans of a flat
// picture and six more refinements of all the first component's
// coefficients bring it to the limit.
void BM_LargestProgressiveJpegAtTheWorkLimit(benchmark::State& state) {
  static const Bytes jpeg = fleet::testing::progressive_jpeg_with_scans(kLargest, kLargest, 6);
  decode(state, jpeg, true);
}
BENCHMARK(BM_LargestProgressiveJpegAtTheWorkLimit)->Unit(benchmark::kMillisecond);

// A hundred scans, refused once the work limit is reached.
void BM_LargestProgressiveJpegOf100Scans(benchmark::State& state) {
  static const Bytes jpeg = fleet::testing::progressive_jpeg_with_scans(kLargest, kLargest, 90);
  decode(state, jpeg, false);
}
BENCHMARK(BM_LargestProgressiveJpegOf100Scans)->Unit(benchmark::kMillisecond);

// Arithmetic decoding of a block costs the most, even for a scan of almost
// no data: three scans of one component each and 29 repeats of the last,
// refused from its markers.
void BM_LargestArithmeticJpegAtTheWorkLimit(benchmark::State& state) {
  static const Bytes jpeg = fleet::testing::with_last_scan_repeated(
      fleet::testing::encode_jpeg(grey_rgb(kLargest), kLargest, kLargest, JCS_RGB,
                                  {.arithmetic = true, .scan_per_component = true}),
      29);
  decode(state, jpeg, false);
}
BENCHMARK(BM_LargestArithmeticJpegAtTheWorkLimit)->Unit(benchmark::kMillisecond);

void BM_LargestBaselineJpeg(benchmark::State& state) {
  static const Bytes jpeg = fleet::testing::encode_jpeg(detailed_rgb(kLargest), kLargest, kLargest, JCS_RGB);
  decode(state, jpeg, true);
}
BENCHMARK(BM_LargestBaselineJpeg)->Unit(benchmark::kMillisecond);

void BM_IccBomb(benchmark::State& state) {
  // An 8 x 8 black picture under the profiles.
  const Bytes rows = fleet::testing::deflate_rows(8, [](size_t, Bytes& row) { row.assign(1 + 8 * 3, 0); });
  static const Bytes bomb =
      fleet::testing::icc_bomb(fleet::testing::png_from(8, 8, 8, 2, false, rows), fleet::kDataFileCap);
  decode(state, bomb, true);
}
BENCHMARK(BM_IccBomb)->Unit(benchmark::kMillisecond);

// One pixel, and image data of zeros up to the cap: eight gigabytes once
// inflated.
void BM_ImageDataBomb(benchmark::State& state) {
  static const Bytes bomb = fleet::testing::image_data_bomb(fleet::kDataFileCap);
  decode(state, bomb, false);
}
BENCHMARK(BM_ImageDataBomb)->Unit(benchmark::kMillisecond);

// Every pixel through stb_image's per-mask path, none of them in the file:
// shown black as far as it goes.
void BM_LargestHollowBmp(benchmark::State& state) {
  static const Bytes bmp = fleet::testing::hollow_bmp(kLargest);
  decode(state, bmp, true);
}
BENCHMARK(BM_LargestHollowBmp)->Unit(benchmark::kMillisecond);

void BM_LargestPng(benchmark::State& state) {
  static const Bytes png = fleet::testing::largest_png();
  decode(state, png, true);
}
BENCHMARK(BM_LargestPng)->Unit(benchmark::kMillisecond);

// PNG and BMP: empty deflate blocks, the largest pictures of which only the
// top-left 640 x 480 is kept, and BMPs that hold no pixels.

// A one-pixel picture whose image data is empty deflate blocks of one kind
// up to the cap: refused once they pass the blocks its rows may take.
void BM_EmptyDeflateBlocks(benchmark::State& state) {
  using fleet::testing::EmptyBlock;
  const EmptyBlock kind = EmptyBlock(state.range(0));
  static const Bytes bombs[] = {fleet::testing::empty_block_bomb(fleet::kDataFileCap, EmptyBlock::Fixed),
                                fleet::testing::empty_block_bomb(fleet::kDataFileCap, EmptyBlock::Dynamic),
                                fleet::testing::empty_block_bomb(fleet::kDataFileCap, EmptyBlock::Stored)};
  state.SetLabel(kind == EmptyBlock::Fixed ? "fixed" : kind == EmptyBlock::Dynamic ? "dynamic" : "stored");
  decode(state, bombs[state.range(0)], false);
}
BENCHMARK(BM_EmptyDeflateBlocks)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// 16-bit red, green, blue and alpha at the largest side, as they are and
// with noise that deflate cannot shrink up to near the cap, in rows or in
// the seven passes.
void BM_Largest16BitPng(benchmark::State& state) {
  const bool interlaced = state.range(0), padded = state.range(1);
  static const Bytes pngs[] = {
      fleet::testing::largest_rgba16_png(false, 0), fleet::testing::largest_rgba16_png(false, 20),
      fleet::testing::largest_rgba16_png(true, 0), fleet::testing::largest_rgba16_png(true, 20)};
  state.SetLabel(std::string(interlaced ? "interlaced" : "rows") + (padded ? ", padded" : ""));
  decode(state, pngs[2 * interlaced + padded], true);
}
BENCHMARK(BM_Largest16BitPng)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

// The costliest PNG that is still decoded: the largest, interlaced with
// the Paeth filter on every row, and as many empty blocks with tables of
// their own before its rows as it may have (10,000 and one for every 4 KiB
// of the 75 MB of rows that are inflated).
void BM_LargestPngWithTheMostEmptyBlocks(benchmark::State& state) {
  using namespace fleet::testing;
  static const Bytes png =
      png_in_chunks(kLargest, kLargest, 16, 6, true,
                    with_empty_blocks_first(image_data_of(largest_png()), 28'000, EmptyBlock::Dynamic));
  decode(state, png, true);
}
BENCHMARK(BM_LargestPngWithTheMostEmptyBlocks)->Unit(benchmark::kMillisecond);

// The costliest rows a PNG can have, interlaced with Paeth's predictor on
// 16-bit samples it cannot foresee, after empty blocks of the largest
// tables deflate has: as many as are taken (shown), and 28,105 (refused).
void BM_LargestPaethPngWithFullTables(benchmark::State& state) {
  static const Bytes pngs[] = {fleet::testing::largest_paeth_png(14'000),
                               fleet::testing::largest_paeth_png(28'105)};
  state.SetLabel(state.range(0) == 0 ? "14,000 tables" : "28,105 tables");
  decode(state, pngs[state.range(0)], state.range(0) == 0);
}
BENCHMARK(BM_LargestPaethPngWithFullTables)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// A 54-byte header that declares 4096 x 4096 pixels: shown black.
void BM_BmpHeaderAlone(benchmark::State& state) {
  static const Bytes bmp = fleet::testing::bmp_header_alone(kLargest);
  decode(state, bmp, true);
}
BENCHMARK(BM_BmpHeaderAlone)->Unit(benchmark::kMillisecond);

// The largest BMPs under the cap: one bit a pixel at the largest side, and
// 24 bits as many rows as fit, stored either way up.
void BM_LargestBmp(benchmark::State& state) {
  static const Bytes bmps[] = {fleet::testing::bmp_in_layout(kLargest, kLargest, {1}),
                               fleet::testing::bmp_in_layout(kLargest, 682, {24}),
                               fleet::testing::bmp_in_layout(kLargest, 682, {24, true})};
  state.SetLabel(state.range(0) == 0 ? "1 bit" : state.range(0) == 1 ? "24 bits" : "24 bits, top down");
  decode(state, bmps[state.range(0)], true);
}
BENCHMARK(BM_LargestBmp)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// An 8-bit BMP of 4096 x 2000 and 40 colours whose pixels use all 256
// indices, and a 24-bit one of 1000 x 481 cut at 500,000 of its 1,443,054
// bytes with its length field as it was: both shown.
Bytes cut_wide_bmp() {
  const Bytes whole = fleet::testing::bmp_in_layout(1000, 481, {24});
  return Bytes(whole.begin(), whole.begin() + 500'000);
}

void BM_BmpShortPaletteAndCut(benchmark::State& state) {
  static const Bytes bmps[] = {fleet::testing::palette_bmp(kLargest, 2000, 8, 40), cut_wide_bmp()};
  state.SetLabel(state.range(0) == 0 ? "short palette" : "cut");
  decode(state, bmps[state.range(0)], true);
}
BENCHMARK(BM_BmpShortPaletteAndCut)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// ---- JPEG: scans costed from the markers, the kept top-left part, files
// cut short. Each costed worst case, and the costliest files still decoded.

using fleet::testing::CoefficientJpeg;

// A dense refinement of all 63 AC coefficients, arithmetic-coded into a
// few bytes and repeated: 100 scans of 2312 x 2320, 32 of 4096 x 4096, and
// 101, refused at the 101st scan's header.
void BM_ArithmeticRefinements2312x2320x100(benchmark::State& state) {
  static const Bytes jpeg = fleet::testing::dense_refinement_jpeg(2312, 2320, 100, true);
  decode(state, jpeg, false);
}
BENCHMARK(BM_ArithmeticRefinements2312x2320x100)->Unit(benchmark::kMillisecond);

void BM_ArithmeticRefinements4096x4096x32(benchmark::State& state) {
  static const Bytes jpeg = fleet::testing::dense_refinement_jpeg(kLargest, kLargest, 32, true);
  decode(state, jpeg, false);
}
BENCHMARK(BM_ArithmeticRefinements4096x4096x32)->Unit(benchmark::kMillisecond);

void BM_ArithmeticRefinements101Scans(benchmark::State& state) {
  static const Bytes jpeg = fleet::testing::dense_refinement_jpeg(2312, 2320, 101, true);
  decode(state, jpeg, false);
}
BENCHMARK(BM_ArithmeticRefinements101Scans)->Unit(benchmark::kMillisecond);

// Every AC coefficient 16384, arithmetic-coded in a byte a block: 10 us a
// block, three scans of one component each (7 s before it was costed).
void BM_ArithmeticLargeCoefficients(benchmark::State& state) {
  static const Bytes jpeg = [] {
    CoefficientJpeg picture{
        .width = kLargest, .height = kLargest, .components = 3, .arithmetic = true, .dc = 0, .ac = 16384};
    for (int c = 0; c < 3; ++c) picture.scans.push_back({1, {c}, 0, 63, 0, 0});
    return fleet::testing::jpeg_of_coefficients(picture);
  }();
  decode(state, jpeg, false);
}
BENCHMARK(BM_ArithmeticLargeCoefficients)->Unit(benchmark::kMillisecond);

// The same kind as large as the work allowed takes, its coefficients held
// whole as a progressive picture's are: one grey component of 1920 x 1920
// pixels, DC values swinging from block to block.
void BM_ArithmeticLargeCoefficientsJustAllowed(benchmark::State& state) {
  static const Bytes jpeg = [] {
    CoefficientJpeg picture{
        .width = 1920, .height = 1920, .arithmetic = true, .dc = 8191, .ac = 16384, .alternate = true};
    picture.scans = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}};
    return fleet::testing::jpeg_of_coefficients(picture);
  }();
  decode(state, jpeg, true);
}
BENCHMARK(BM_ArithmeticLargeCoefficientsJustAllowed)->Unit(benchmark::kMillisecond);

// Every restart interval of one MCU there and empty, so libjpeg decodes
// each from zero bits: 4096 x 4096 pixels of full colour in seven scans,
// refused, and one grey component in three, decoded.
Bytes empty_restarts(int components, std::vector<jpeg_scan_info> scans) {
  CoefficientJpeg picture{.width = 16,
                          .height = 16,
                          .components = components,
                          .restart_interval = 1,
                          .dc = 1000,
                          .ac = 1000,
                          .alternate = true,
                          .scans = std::move(scans)};
  return fleet::testing::with_declared_size(
      fleet::testing::with_empty_restart_intervals(fleet::testing::jpeg_of_coefficients(picture),
                                                   size_t(kLargest / 8) * size_t(kLargest / 8)),
      kLargest, kLargest);
}

void BM_EmptyRestartIntervals(benchmark::State& state) {
  static const Bytes jpeg = empty_restarts(3, {{3, {0, 1, 2}, 0, 0, 0, 0},
                                               {1, {0}, 1, 63, 0, 1},
                                               {1, {1}, 1, 63, 0, 1},
                                               {1, {2}, 1, 63, 0, 1},
                                               {1, {0}, 1, 63, 1, 0},
                                               {1, {1}, 1, 63, 1, 0},
                                               {1, {2}, 1, 63, 1, 0}});
  decode(state, jpeg, false);
}
BENCHMARK(BM_EmptyRestartIntervals)->Unit(benchmark::kMillisecond);

void BM_EmptyRestartIntervalsJustAllowed(benchmark::State& state) {
  static const Bytes jpeg =
      empty_restarts(1, {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 1}, {1, {0}, 1, 63, 1, 0}});
  decode(state, jpeg, true);
}
BENCHMARK(BM_EmptyRestartIntervalsJustAllowed)->Unit(benchmark::kMillisecond);

// Tables and headers of a 4096 x 4096 progressive picture and no scan data
// (shown grey in 0.4 s and 135 MB before), and a baseline one cut in half.
void BM_LargestJpegOfHeadersAlone(benchmark::State& state) {
  static const Bytes jpeg =
      fleet::testing::with_declared_size(fleet::testing::with_scan_data_cut(fleet::testing::encode_jpeg(
                                             grey_rgb(16), 16, 16, JCS_RGB, {.progressive = true})),
                                         kLargest, kLargest);
  decode(state, jpeg, false);
}
BENCHMARK(BM_LargestJpegOfHeadersAlone)->Unit(benchmark::kMillisecond);

void BM_LargestBaselineJpegCutShort(benchmark::State& state) {
  static const Bytes jpeg = [] {
    const Bytes whole = fleet::testing::encode_jpeg(detailed_rgb(kLargest), kLargest, kLargest, JCS_RGB);
    return Bytes(whole.begin(), whole.begin() + long(whole.size() / 2));
  }();
  decode(state, jpeg, true);
}
BENCHMARK(BM_LargestBaselineJpegCutShort)->Unit(benchmark::kMillisecond);

// 4096 x 4096 in libjpeg's progressive script, as detailed as the
// data-file cap allows: its scans and its buffer of every coefficient took
// 0.85 to 1.2 s, and it is refused for what it would cost.
void BM_LargestProgressiveJpegAtTheCap(benchmark::State& state) {
  static const Bytes jpeg = fleet::testing::encode_jpeg(detailed_rgb(kLargest), kLargest, kLargest, JCS_RGB,
                                                        {.progressive = true, .quality = 92});
  decode(state, jpeg, false);
}
BENCHMARK(BM_LargestProgressiveJpegAtTheCap)->Unit(benchmark::kMillisecond);

// The costliest progressive pictures of 2048 pixels a side an encoder
// writes under the cap, still shown.
void BM_Largest2048ProgressiveJpeg(benchmark::State& state) {
  static const Bytes jpeg = fleet::testing::encode_jpeg(fleet::testing::detailed_rgb(2048, 2048), 2048, 2048,
                                                        JCS_RGB, {.progressive = true, .quality = 100});
  decode(state, jpeg, true);
}
BENCHMARK(BM_Largest2048ProgressiveJpeg)->Unit(benchmark::kMillisecond);

// The headers of a 4096 x 4096 progressive picture whose last scan's
// Huffman table libjpeg refuses: it had filled its buffer of every
// coefficient first.
void BM_LargestProgressiveJpegWithABadLastTable(benchmark::State& state) {
  static const Bytes jpeg = fleet::testing::largest_progressive_with_a_bad_last_table();
  decode(state, jpeg, false);
}
BENCHMARK(BM_LargestProgressiveJpegWithABadLastTable)->Unit(benchmark::kMillisecond);

// Valid arithmetic-coded pictures, shown or refused as too large for
// arithmetic coding: progressive ones of 1279 x 1001 at full colour and of
// 1920 x 1080 and 2048 x 2048 at half colour, and sequential ones of 3000 x
// 2000 and 2400 x 2000 at full colour and of 4096 x 2000 at half colour
// across.
void BM_ArithmeticCodedJpeg(benchmark::State& state) {
  struct Picture {
    const char* label;
    int width, height;
    fleet::testing::JpegLayout layout;
    bool shown;
  };
  static const Picture pictures[] = {
      {"progressive 1279x1001", 1279, 1001, {.progressive = true, .arithmetic = true}, false},
      {"progressive 1920x1080",
       1920,
       1080,
       {.progressive = true, .arithmetic = true, .subsampled = true},
       true},
      {"progressive 2048x2048",
       2048,
       2048,
       {.progressive = true, .arithmetic = true, .subsampled = true},
       false},
      {"sequential 3000x2000", 3000, 2000, {.arithmetic = true}, false},
      {"sequential 2400x2000", 2400, 2000, {.arithmetic = true}, true},
      {"sequential 4096x2000", 4096, 2000, {.arithmetic = true, .subsampled_across = true}, false},
  };
  const Picture& picture = pictures[state.range(0)];
  const Bytes jpeg = fleet::testing::encode_jpeg(fleet::testing::detailed_rgb(picture.width, picture.height),
                                                 picture.width, picture.height, JCS_RGB, picture.layout);
  state.SetLabel(picture.label);
  decode(state, jpeg, picture.shown);
}
BENCHMARK(BM_ArithmeticCodedJpeg)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace
