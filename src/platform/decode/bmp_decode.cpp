// BMP pictures through the game's one stb_image instance. Its functions are
// private to this file (STB_IMAGE_STATIC) and STBI_ONLY_BMP leaves every
// other format out, so no other decoder of stb's is reachable from a data
// file. Whatever a BMP declares, the picture's size is checked from its
// header before the pixels are read, and stb_image is handed only the rows
// the game can show.
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/decode/picture_decode.hpp"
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
namespace {

uint32_t little_endian_at(std::span<const uint8_t> bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[at + size_t(i)];
  return value;
}

void put_little_endian(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// Where a BMP keeps its rows, from its header. The rows are uncompressed in
// every BMP stb_image reads, each padded to four bytes, so the rows the
// game shows can be handed to it alone.
struct BmpLayout {
  size_t pixels_at = 0;  // where the rows start
  bool core = false;     // the 12-byte header of the first BMPs: 16-bit sizes, rows always bottom-up
  unsigned long width = 0, height = 0;
  bool top_down = false;  // a negative height: the first row in the file is the top one
  size_t stride = 0;      // a row with its padding
  size_t row_bytes = 0;   // a row without it
};

constexpr size_t kHeightAt = 22, kCoreHeightAt = 20;

std::optional<BmpLayout> layout_of(std::span<const uint8_t> bytes) {
  if (bytes.size() < 18) return std::nullopt;
  BmpLayout layout;
  layout.pixels_at = little_endian_at(bytes, 10, 4);
  const uint32_t header_size = little_endian_at(bytes, 14, 4);
  // The rows come after the headers: the file header's 14 bytes and the
  // picture's.
  if (layout.pixels_at < 14 + size_t(header_size)) return std::nullopt;
  long long width = 0, height = 0;
  unsigned bits = 0;
  if (header_size == 12) {
    if (bytes.size() < 26) return std::nullopt;
    layout.core = true;
    width = little_endian_at(bytes, 18, 2);
    height = little_endian_at(bytes, kCoreHeightAt, 2);
    bits = little_endian_at(bytes, 24, 2);
  } else {
    if (bytes.size() < 30) return std::nullopt;
    width = int32_t(little_endian_at(bytes, 18, 4));
    height = int32_t(little_endian_at(bytes, kHeightAt, 4));
    bits = little_endian_at(bytes, 28, 2);
  }
  if (width <= 0 || height == 0) return std::nullopt;
  switch (bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: return std::nullopt;  // none that stb_image reads
  }
  layout.top_down = height < 0;
  layout.width = static_cast<unsigned long>(width);
  layout.height = static_cast<unsigned long>(height < 0 ? -height : height);
  layout.row_bytes = (size_t(width) * bits + 7) / 8;
  layout.stride = (size_t(width) * bits + 31) / 32 * 4;
  return layout;
}

}  // namespace

bool is_bmp(std::span<const uint8_t> bytes) {
  if (bytes.size() < 6 || bytes[0] != 'B' || bytes[1] != 'M') return false;
  return little_endian_at(bytes, 2, 4) == bytes.size();
}

std::optional<PictureSize> bmp_size(std::span<const uint8_t> bytes) {
  if (bytes.size() > size_t(INT_MAX)) return std::nullopt;
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels))
    return std::nullopt;
  const std::optional<BmpLayout> layout = layout_of(bytes);
  if (!layout) return std::nullopt;
  return PictureSize{layout->width, layout->height};
}

RgbaPixels decode_bmp(std::span<const uint8_t> bytes) {
  RgbaPixels pixels;
  const std::optional<BmpLayout> layout = layout_of(bytes);
  if (!layout || layout->width > unsigned(kLargestPictureSide) ||
      layout->height > unsigned(kLargestPictureSide) || layout->pixels_at > bytes.size())
    return pixels;
  // A copy of the file with only the kept rows, and a header that declares
  // no more. Rows the file does not hold are zeros, as stb_image reads past
  // the end of its data.
  const size_t kept_rows = std::min<size_t>(layout->height, kKeptPictureHeight);
  const size_t first_kept = layout->top_down ? 0 : layout->height - kept_rows;  // in the file's order
  std::vector<uint8_t> kept(layout->pixels_at + kept_rows * layout->stride, 0);
  std::copy_n(bytes.begin(), layout->pixels_at, kept.begin());
  if (layout->core)
    put_little_endian(kept, kCoreHeightAt, uint32_t(kept_rows), 2);
  else
    put_little_endian(kept, kHeightAt, layout->top_down ? uint32_t(-int32_t(kept_rows)) : uint32_t(kept_rows),
                      4);
  const size_t rows_from = layout->pixels_at + first_kept * layout->stride;
  if (rows_from < bytes.size())
    std::copy_n(bytes.begin() + long(rows_from),
                std::min(kept_rows * layout->stride, bytes.size() - rows_from),
                kept.begin() + long(layout->pixels_at));
  pixels.cut_short =
      bytes.size() - layout->pixels_at < layout->stride * (layout->height - 1) + layout->row_bytes;

  int width = 0, height = 0, channels = 0;
  // stb_image allocates with malloc unless told otherwise.
  pixels.bytes.reset(stbi_load_from_memory(kept.data(), int(kept.size()), &width, &height, &channels, 4));
  if (!pixels.bytes || unsigned(width) != layout->width || size_t(height) != kept_rows) {
    pixels.bytes.reset();
    return pixels;
  }
  // Only the left of each row is kept.
  const size_t kept_width = std::min<size_t>(layout->width, kKeptPictureWidth);
  if (kept_width < layout->width)
    for (size_t y = 1; y < kept_rows; ++y)
      std::memmove(pixels.bytes.get() + y * kept_width * 4, pixels.bytes.get() + y * layout->width * 4,
                   kept_width * 4);
  pixels.size = {kept_width, kept_rows};
  return pixels;
}

}  // namespace fleet
