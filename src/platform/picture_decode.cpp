// Decoding picture files: each format through the one decoder the game
// trusts with it, with the picture's size checked from its header first.
#include "platform/picture_decode.hpp"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "lodepng.h"
#include "platform/bmp_decode.hpp"
#include "platform/jpeg_decode.h"

namespace fleet {
namespace {

bool is_png(std::span<const uint8_t> b) {
  static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return b.size() >= sizeof kSignature && std::equal(std::begin(kSignature), std::end(kSignature), b.begin());
}

bool is_jpeg(std::span<const uint8_t> b) { return b.size() >= 2 && b[0] == 0xFF && b[1] == 0xD8; }

DecodedPicture refused(std::string why) { return {std::nullopt, std::move(why)}; }

DecodedPicture too_large(unsigned long width, unsigned long height) {
  return refused("it declares " + std::to_string(width) + "x" + std::to_string(height) +
                 " pixels, more than " + std::to_string(kLargestPictureSide) + " on a side");
}

bool over_largest_side(PictureSize size) {
  return size.width > kLargestPictureSide || size.height > kLargestPictureSide;
}

const char* const kUndecodable = "not a picture that can be decoded";

// Red, green, blue, alpha bytes into an opaque page (the game's pictures
// are opaque; a copy never blends).
DecodedPicture page_from_rgba(const RgbaPixels& pixels) {
  if (!pixels.bytes) return refused(kUndecodable);
  const auto [width, height] = pixels.size;
  Page page = Page::picture(int(width), int(height));
  page.argb.resize(width * height);
  const unsigned char* px = pixels.bytes.get();
  for (uint32_t& out : page.argb) {
    out = 0xFF000000u | uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | uint32_t(px[2]);
    px += 4;
  }
  return {std::move(page), {}};
}

std::optional<PictureSize> png_size(std::span<const uint8_t> bytes) {
  LodePNGState state;
  lodepng_state_init(&state);
  unsigned width = 0, height = 0;
  const unsigned failed = lodepng_inspect(&width, &height, &state, bytes.data(), bytes.size());
  lodepng_state_cleanup(&state);
  if (failed) return std::nullopt;
  return PictureSize{width, height};
}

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

DecodedPicture decode_png(std::span<const uint8_t> bytes) {
  const std::optional<PictureSize> size = png_size(bytes);
  if (!size) return refused(kUndecodable);
  if (over_largest_side(*size)) return too_large(size->width, size->height);
  const std::vector<uint8_t> critical = critical_chunks(bytes);
  unsigned char* rgba = nullptr;
  unsigned width = 0, height = 0;
  const unsigned failed = lodepng_decode32(&rgba, &width, &height, critical.data(), critical.size());
  RgbaPixels pixels;
  pixels.bytes.reset(rgba);
  if (failed || width != size->width || height != size->height) return refused(kUndecodable);
  pixels.size = *size;
  return page_from_rgba(pixels);
}

DecodedPicture decode_bmp_picture(std::span<const uint8_t> bytes) {
  const std::optional<PictureSize> size = bmp_size(bytes);
  if (!size) return refused(kUndecodable);
  if (over_largest_side(*size)) return too_large(size->width, size->height);
  const RgbaPixels pixels = decode_bmp(bytes);
  if (pixels.size.width != size->width || pixels.size.height != size->height) return refused(kUndecodable);
  return page_from_rgba(pixels);
}

DecodedPicture decode_jpeg(std::span<const uint8_t> bytes) {
  FleetJpeg jpeg;
  fleet_jpeg_decode(bytes.data(), bytes.size(), kLargestPictureSide, &jpeg);
  const std::unique_ptr<uint32_t, decltype(&std::free)> pixels(jpeg.pixels, &std::free);
  switch (jpeg.outcome) {
    case FLEET_JPEG_TOO_LARGE: return too_large(jpeg.width, jpeg.height);
    case FLEET_JPEG_REFUSED: return refused(jpeg.problem);
    case FLEET_JPEG_DECODED: break;
  }
  // libjpeg wrote each pixel as 0xFFRRGGBB already.
  Page page = Page::picture(int(jpeg.width), int(jpeg.height));
  page.argb.assign(pixels.get(), pixels.get() + size_t(jpeg.width) * jpeg.height);
  return {std::move(page), {}};
}

}  // namespace

DecodedPicture decode_picture(std::span<const uint8_t> bytes) {
  try {
    if (is_png(bytes)) return decode_png(bytes);
    if (is_jpeg(bytes)) return decode_jpeg(bytes);
    if (is_bmp(bytes)) return decode_bmp_picture(bytes);
    return refused("not a PNG, JPEG or BMP picture");
  } catch (const std::bad_alloc&) {
    // Memory is short, not the picture wrong: the game goes on without it.
    return refused("out of memory while decoding it");
  }
}

}  // namespace fleet
