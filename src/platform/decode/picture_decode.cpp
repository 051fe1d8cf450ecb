// Decoding picture files: each format through the one decoder the game
// trusts with it, with the picture's size checked from its header first.
#include "platform/decode/picture_decode.hpp"

#include <new>
#include <string>

#include "platform/decode/jpeg_decode.h"
#include "platform/decode/picture_formats.hpp"

namespace fleet {
namespace {

bool is_jpeg(std::span<const uint8_t> b) { return b.size() >= 2 && b[0] == 0xFF && b[1] == 0xD8; }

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

// PNG and BMP: the size from the header, then the pixels.
template <class SizeOf, class Decode>
DecodedPicture decode_rgba(std::span<const uint8_t> bytes, SizeOf size_of, Decode decode) {
  const std::optional<PictureSize> size = size_of(bytes);
  if (!size) return refused(kUndecodable);
  if (size->width > kLargestPictureSide || size->height > kLargestPictureSide)
    return too_large(size->width, size->height);
  const RgbaPixels pixels = decode(bytes);
  if (!pixels.bytes || pixels.size.width != size->width || pixels.size.height != size->height)
    return refused(kUndecodable);
  return {page_from_rgba(pixels), {}, {}};
}

static_assert(FLEET_JPEG_KEPT_WIDTH == kKeptPictureWidth && FLEET_JPEG_KEPT_HEIGHT == kKeptPictureHeight);

DecodedPicture decode_jpeg(std::span<const uint8_t> bytes) {
  FleetJpeg jpeg;
  fleet_jpeg_decode(bytes.data(), bytes.size(), kLargestPictureSide, &jpeg);
  const std::unique_ptr<uint32_t, decltype(&std::free)> pixels(jpeg.pixels, &std::free);
  switch (jpeg.outcome) {
    case FLEET_JPEG_TOO_LARGE: return too_large(jpeg.width, jpeg.height);
    case FLEET_JPEG_REFUSED: return refused(jpeg.problem);
    case FLEET_JPEG_DECODED: break;
  }
  // libjpeg wrote each pixel as 0xFFRRGGBB already, of the top-left part
  // alone.
  Page page = Page::picture(int(jpeg.kept_width), int(jpeg.kept_height));
  page.argb.assign(pixels.get(), pixels.get() + size_t(jpeg.kept_width) * jpeg.kept_height);
  return {std::move(page), {}, jpeg.damage};
}

}  // namespace

DecodedPicture decode_picture(std::span<const uint8_t> bytes) {
  try {
    if (is_png(bytes)) return decode_rgba(bytes, png_size, decode_png);
    if (is_jpeg(bytes)) return decode_jpeg(bytes);
    if (is_bmp(bytes)) return decode_rgba(bytes, bmp_size, decode_bmp);
    return refused("not a PNG, JPEG or BMP picture");
  } catch (const std::bad_alloc&) {
    // Memory is short, not the picture wrong: the game goes on without it.
    return refused("out of memory while decoding it");
  }
}

}  // namespace fleet
