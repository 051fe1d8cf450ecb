// PNG pictures through LodePNG, given only the chunks that make the pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/picture_pixels.hpp"

namespace fleet {

bool is_png(std::span<const uint8_t> bytes);

// Width and height from the header alone.
std::optional<PictureSize> png_size(std::span<const uint8_t> bytes);

// No bytes when the picture does not decode.
RgbaPixels decode_png(std::span<const uint8_t> bytes);

}  // namespace fleet
