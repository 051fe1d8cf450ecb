// Decoding a picture file's bytes into a 32-bit page of its own size.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/page.hpp"

namespace fleet {

// The decoder follows the file's signature: PNG, BMP ("BM" with a matching
// size), JPEG (FF D8), else the general decoder. Pixels are 0xFFRRGGBB.
// nullopt when the bytes do not decode.
std::optional<Page> decode_picture(std::span<const uint8_t> bytes);

}  // namespace fleet
