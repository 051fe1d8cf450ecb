// PNG pictures through LodePNG, fenced in where it would spend without end:
// on ancillary chunks, and on image data that inflates past the picture.
#include <algorithm>
#include <vector>

#include "lodepng.h"
#include "platform/decode/picture_formats.hpp"

namespace fleet {
namespace {

struct PngState {
  LodePNGState state;
  PngState() { lodepng_state_init(&state); }
  ~PngState() { lodepng_state_cleanup(&state); }
  PngState(const PngState&) = delete;
  PngState& operator=(const PngState&) = delete;
};

// The chunks that make the pixels (their type starts with a capital:
// header, palette, data, end), without the ancillary ones. LodePNG inflates
// every colour profile it meets however many a file holds, and the game
// uses none of them: profiles, text, gamma and transparency (the pages are
// opaque) change no pixel it shows. A chunk that runs past the end is kept
// with the rest, for LodePNG to refuse.
std::vector<uint8_t> critical_chunks(std::span<const uint8_t> png) {
  constexpr size_t kSignatureSize = 8, kChunkFrame = 12;  // length, type, CRC
  std::vector<uint8_t> kept(png.begin(), png.begin() + kSignatureSize);
  size_t at = kSignatureSize;
  while (png.size() - at >= kChunkFrame) {
    const size_t length =
        size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
    if (length > png.size() - at - kChunkFrame) break;
    const bool critical = (png[at + 4] & 0x20) == 0;
    if (critical) kept.insert(kept.end(), png.begin() + at, png.begin() + at + kChunkFrame + length);
    at += kChunkFrame + length;
  }
  kept.insert(kept.end(), png.begin() + at, png.end());
  return kept;
}

// The most bytes the image data can inflate to: a filter byte and the
// pixels of each row, and for an interlaced picture a filter byte and a
// part-filled byte more for each row of each of the seven passes. LodePNG
// would otherwise inflate whatever the data holds (a 1 MB file can hold a
// gigabyte of zeros) before it finds that the size is wrong.
size_t most_filtered_bytes(const LodePNGInfo& info, unsigned width, unsigned height) {
  const size_t bits_per_pixel = lodepng_get_bpp(&info.color);
  const size_t row = 1 + (size_t(width) * bits_per_pixel + 7) / 8;
  return size_t(height) * row + (info.interlace_method ? 7 * 2 * size_t(height) : 0);
}

}  // namespace

bool is_png(std::span<const uint8_t> b) {
  static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return b.size() >= sizeof kSignature && std::equal(std::begin(kSignature), std::end(kSignature), b.begin());
}

std::optional<PictureSize> png_size(std::span<const uint8_t> bytes) {
  PngState png;
  unsigned width = 0, height = 0;
  if (lodepng_inspect(&width, &height, &png.state, bytes.data(), bytes.size())) return std::nullopt;
  return PictureSize{width, height};
}

RgbaPixels decode_png(std::span<const uint8_t> bytes) {
  RgbaPixels pixels;
  const std::vector<uint8_t> critical = critical_chunks(bytes);
  PngState png;
  unsigned width = 0, height = 0;
  if (lodepng_inspect(&width, &height, &png.state, critical.data(), critical.size())) return pixels;
  png.state.decoder.zlibsettings.max_output_size = most_filtered_bytes(png.state.info_png, width, height);
  png.state.info_raw.colortype = LCT_RGBA;
  png.state.info_raw.bitdepth = 8;
  unsigned char* rgba = nullptr;
  const unsigned failed =
      lodepng_decode(&rgba, &width, &height, &png.state, critical.data(), critical.size());
  pixels.bytes.reset(rgba);
  if (failed)
    pixels.bytes.reset();
  else
    pixels.size = {width, height};
  return pixels;
}

}  // namespace fleet
