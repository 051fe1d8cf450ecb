// BMP pictures through an stb_image of our own that reads BMP and no other
// format, so no other decoder of stb's can be reached from a data file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/picture_pixels.hpp"

namespace fleet {

// "BM" and the file's length in bytes 2..5, as every BMP writer puts it.
bool is_bmp(std::span<const uint8_t> bytes);

// Width and height from the header alone.
std::optional<PictureSize> bmp_size(std::span<const uint8_t> bytes);

// No bytes when the picture does not decode.
RgbaPixels decode_bmp(std::span<const uint8_t> bytes);

}  // namespace fleet
