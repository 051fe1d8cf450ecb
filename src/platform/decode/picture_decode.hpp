// Decoding a picture file's bytes into a 32-bit page of its own size.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/page.hpp"

namespace fleet {

// The largest side of any page the game makes. A picture that declares more
// is refused from its header alone, before anything is decoded, so a small
// file cannot ask for gigabytes.
constexpr int kLargestPictureSide = 4096;

// The game puts every picture at (0, 0) of a 640x480 page at its own size,
// so no more than this top-left part of a picture is ever seen; the
// decoders keep no more of it than that.
constexpr int kKeptPictureWidth = kScreenWidth;
constexpr int kKeptPictureHeight = kScreenHeight;

struct DecodedPicture {
  std::optional<Page> page;
  std::string problem;  // why there is no page, for the message naming the file
  // With a page: what is wrong with the file all the same (its data ends
  // before its last row), for the message naming it; empty when whole.
  std::string damage;
};

// The decoder follows the file's signature: PNG (libpng), JPEG (FF D8,
// libjpeg) or BMP ("BM" with a length no less than the file's, stb_image);
// anything else is refused, as the game ships no picture in another format.
// Pixels are 0xFFRRGGBB. No page when the bytes do not decode, declare a
// side over kLargestPictureSide, go past a decoder's limits, or do not fit
// in memory.
DecodedPicture decode_picture(std::span<const uint8_t> bytes);

}  // namespace fleet
