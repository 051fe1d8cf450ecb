// BMP (stb_image, bmp_decode.cpp): tells its files by their signature, reads
// the size from the header alone, and decodes the kept part of the picture
// into red, green, blue and alpha bytes.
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
  bool cut_short = false;  // the file ends before the picture's last row: what is missing is zeros
};

// "BM" and the file's length in bytes 2..5, as every BMP writer puts it: no
// less than the bytes there are, as a file cut short has more.
bool is_bmp(std::span<const uint8_t> bytes);
// Whether the file ends before its headers and palette do.
bool bmp_headers_cut(std::span<const uint8_t> bytes);
// The picture's size, whichever way up its rows are stored.
std::optional<PictureSize> bmp_size(std::span<const uint8_t> bytes);
// Only the top-left kKeptPictureWidth x kKeptPictureHeight of the picture,
// the right way up.
RgbaPixels decode_bmp(std::span<const uint8_t> bytes);

}  // namespace fleet
