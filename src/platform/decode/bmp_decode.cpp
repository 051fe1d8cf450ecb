// BMP pictures through the game's one stb_image instance. Its functions are
// private to this file (STB_IMAGE_STATIC) and STBI_ONLY_BMP leaves every
// other format out, so no other decoder of stb's is reachable from a data
// file. Whatever a BMP declares, the picture's size is checked from its
// header before the pixels are read.
#include <climits>

#include "platform/decode/picture_formats.hpp"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace fleet {

bool is_bmp(std::span<const uint8_t> bytes) {
  if (bytes.size() < 6 || bytes[0] != 'B' || bytes[1] != 'M') return false;
  const uint32_t declared =
      uint32_t(bytes[2]) | uint32_t(bytes[3]) << 8 | uint32_t(bytes[4]) << 16 | uint32_t(bytes[5]) << 24;
  return declared == bytes.size();
}

std::optional<PictureSize> bmp_size(std::span<const uint8_t> bytes) {
  if (bytes.size() > size_t(INT_MAX)) return std::nullopt;
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels))
    return std::nullopt;
  if (width <= 0 || height <= 0) return std::nullopt;
  return PictureSize{static_cast<unsigned long>(width), static_cast<unsigned long>(height)};
}

RgbaPixels decode_bmp(std::span<const uint8_t> bytes) {
  RgbaPixels pixels;
  if (bytes.size() > size_t(INT_MAX)) return pixels;
  int width = 0, height = 0, channels = 0;
  // stb_image allocates with malloc unless told otherwise.
  pixels.bytes.reset(stbi_load_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels, 4));
  if (!pixels.bytes || width <= 0 || height <= 0) {
    pixels.bytes.reset();
    return pixels;
  }
  pixels.size = {static_cast<unsigned long>(width), static_cast<unsigned long>(height)};
  return pixels;
}

}  // namespace fleet
