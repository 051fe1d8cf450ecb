// Decoding picture files: each format through the one decoder the game
// trusts with it, with the picture's size checked from its header first.
#include "platform/decode/picture_decode.hpp"

#include <algorithm>
#include <new>
#include <string>

#include "platform/decode/jpeg_decode.h"
#include "platform/decode/picture_formats.hpp"
#include "platform/decode/png_read.h"

namespace fleet {
namespace {

bool is_jpeg(std::span<const uint8_t> b) { return b.size() >= 2 && b[0] == 0xFF && b[1] == 0xD8; }

bool is_png(std::span<const uint8_t> b) {
  static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return b.size() >= sizeof kSignature && std::equal(std::begin(kSignature), std::end(kSignature), b.begin());
}

DecodedPicture refused(std::string why) { return {std::nullopt, std::move(why), {}}; }

DecodedPicture too_large(unsigned long width, unsigned long height) {
  return refused("it declares " + std::to_string(width) + "x" + std::to_string(height) +
                 " pixels, more than " + std::to_string(kLargestPictureSide) + " on a side");
}

const char* const kUndecodable = "not a picture that can be decoded";

// Red, green, blue, alpha bytes into an opaque page (the game's pictures
// are opaque; a copy never blends).
Page page_from_rgba(const RgbaPixels& pixels) {
  Page page = Page::picture(int(pixels.size.width), int(pixels.size.height));
  const unsigned char* px = pixels.bytes.get();
  for (uint32_t& out : page.argb) {
    out = 0xFF000000u | uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | uint32_t(px[2]);
    px += 4;
  }
  return page;
}

const char* const kCutShort = "its data ends before its last row";
const char* const kCutInHeaders = "its data ends before its first row";

// BMP: the size from the header, then the kept part of the pixels.
DecodedPicture decode_bmp_picture(std::span<const uint8_t> bytes) {
  if (bmp_headers_cut(bytes)) return refused(kCutInHeaders);
  const std::optional<PictureSize> size = bmp_size(bytes);
  if (!size) return refused(kUndecodable);
  if (size->width > kLargestPictureSide || size->height > kLargestPictureSide)
    return too_large(size->width, size->height);
  const RgbaPixels pixels = decode_bmp(bytes);
  if (!pixels.bytes) return refused(kUndecodable);
  return {page_from_rgba(pixels), {}, pixels.cut_short ? kCutShort : ""};
}

static_assert(FLEET_JPEG_KEPT_WIDTH == kKeptPictureWidth && FLEET_JPEG_KEPT_HEIGHT == kKeptPictureHeight);

// libjpeg and libpng both leave 0xFFRRGGBB pixels from malloc, of the
// top-left part alone, or why there are none.
template <class Result>
DecodedPicture picture_from(const Result& result, bool declared_too_large, bool refused_outright) {
  const std::unique_ptr<uint32_t, decltype(&std::free)> pixels(result.pixels, &std::free);
  if (declared_too_large) return too_large(result.width, result.height);
  if (refused_outright) return refused(result.problem);
  Page page = Page::picture(int(result.kept_width), int(result.kept_height));
  page.argb.assign(pixels.get(), pixels.get() + size_t(result.kept_width) * result.kept_height);
  return {std::move(page), {}, result.damage};
}

DecodedPicture decode_jpeg(std::span<const uint8_t> bytes) {
  FleetJpeg jpeg;
  fleet_jpeg_decode(bytes.data(), bytes.size(), kLargestPictureSide, &jpeg);
  return picture_from(jpeg, jpeg.outcome == FLEET_JPEG_TOO_LARGE, jpeg.outcome == FLEET_JPEG_REFUSED);
}

DecodedPicture decode_png(std::span<const uint8_t> bytes) {
  FleetPng png;
  fleet_png_decode(bytes.data(), bytes.size(), {kLargestPictureSide, kKeptPictureWidth, kKeptPictureHeight},
                   &png);
  return picture_from(png, png.outcome == FLEET_PNG_TOO_LARGE, png.outcome == FLEET_PNG_REFUSED);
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
