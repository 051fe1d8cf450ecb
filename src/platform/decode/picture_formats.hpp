// PNG (LodePNG, png_decode.cpp) and BMP (stb_image, bmp_decode.cpp): each
// tells its files by their signature, reads the size from the header alone,
// and decodes into red, green, blue and alpha bytes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>

namespace fleet {

struct PictureSize {
  unsigned long width = 0, height = 0;
};

// Red, green, blue, alpha bytes, row by row, from malloc; no bytes when the
// picture does not decode.
struct RgbaPixels {
  std::unique_ptr<unsigned char, decltype(&std::free)> bytes{nullptr, &std::free};
  PictureSize size;
};

bool is_png(std::span<const uint8_t> bytes);
std::optional<PictureSize> png_size(std::span<const uint8_t> bytes);
RgbaPixels decode_png(std::span<const uint8_t> bytes);

// "BM" and the file's length in bytes 2..5, as every BMP writer puts it.
bool is_bmp(std::span<const uint8_t> bytes);
std::optional<PictureSize> bmp_size(std::span<const uint8_t> bytes);
RgbaPixels decode_bmp(std::span<const uint8_t> bytes);

}  // namespace fleet
