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
  size_t header_size = 0;
  bool core = false;  // the 12-byte header of the first BMPs: 16-bit sizes, rows always bottom-up
  unsigned long width = 0, height = 0;
  unsigned bits = 0;
  bool top_down = false;  // a negative height: the first row in the file is the top one
  size_t stride = 0;      // a row with its padding
  size_t row_bytes = 0;   // a row without it
};

constexpr size_t kFileHeader = 14, kInfoHeader = 40, kHeightAt = 22, kCoreHeightAt = 20;

bool header_size_known(uint32_t size) {
  switch (size) {
    case 12:
    case 40:
    case 56:
    case 108:
    case 124: return true;
    default: return false;  // none that stb_image reads
  }
}

std::optional<BmpLayout> layout_of(std::span<const uint8_t> bytes) {
  if (bytes.size() < 18) return std::nullopt;
  BmpLayout layout;
  layout.pixels_at = little_endian_at(bytes, 10, 4);
  layout.header_size = little_endian_at(bytes, 14, 4);
  // The rows come after the headers: the file header's 14 bytes and the
  // picture's.
  if (layout.pixels_at < kFileHeader + layout.header_size) return std::nullopt;
  long long width = 0, height = 0;
  if (layout.header_size == 12) {
    if (bytes.size() < 26) return std::nullopt;
    layout.core = true;
    width = little_endian_at(bytes, 18, 2);
    height = little_endian_at(bytes, kCoreHeightAt, 2);
    layout.bits = little_endian_at(bytes, 24, 2);
  } else {
    if (bytes.size() < 30) return std::nullopt;
    width = int32_t(little_endian_at(bytes, 18, 4));
    height = int32_t(little_endian_at(bytes, kHeightAt, 4));
    layout.bits = little_endian_at(bytes, 28, 2);
  }
  if (width <= 0 || height == 0) return std::nullopt;
  switch (layout.bits) {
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
  layout.row_bytes = (size_t(width) * layout.bits + 7) / 8;
  layout.stride = (size_t(width) * layout.bits + 31) / 32 * 4;
  return layout;
}

// The palette entries between a palette picture's headers and its rows.
size_t palette_entries(const BmpLayout& layout) {
  if (layout.bits > 8) return 0;
  return (layout.pixels_at - kFileHeader - layout.header_size) / (layout.core ? 3 : 4);
}

// stb_image takes a palette picture's colours from a table on its stack
// and fills only the entries the file gives, so a pixel whose index goes
// past them would show whatever the stack held. The kept copy's palette is
// therefore always 256 entries, the file's first and then black, after a
// 40-byte picture header of the file's own fields (the 12-byte header of
// the first BMPs, whose palette entries are three bytes, is rewritten into
// it).
std::vector<uint8_t> headers_with_whole_palette(std::span<const uint8_t> bytes, const BmpLayout& layout) {
  constexpr size_t kEntries = 256, kPaletteAt = kFileHeader + kInfoHeader;
  std::vector<uint8_t> headers(kPaletteAt + kEntries * 4, 0);
  std::copy_n(bytes.begin(), kFileHeader, headers.begin());
  put_little_endian(headers, 10, uint32_t(headers.size()), 4);
  put_little_endian(headers, 14, uint32_t(kInfoHeader), 4);
  put_little_endian(headers, 18, uint32_t(layout.width), 4);
  put_little_endian(headers, kHeightAt, uint32_t(layout.height), 4);  // the caller sets the kept rows
  put_little_endian(headers, 26, 1, 2);                               // planes
  put_little_endian(headers, 28, layout.bits, 2);
  // Compression: the first BMPs had none; stb_image refuses any other.
  if (!layout.core) put_little_endian(headers, 30, little_endian_at(bytes, 30, 4), 4);
  const size_t palette_at = kFileHeader + layout.header_size, entry = layout.core ? 3 : 4;
  const size_t given = std::min(kEntries, palette_entries(layout));
  for (size_t i = 0; i < given; ++i)
    std::copy_n(bytes.begin() + long(palette_at + i * entry), 3, headers.begin() + long(kPaletteAt + i * 4));
  return headers;
}

// Whether the kept copy has the headers above. stb_image refuses a palette
// of none or of more than 256 entries (it counts those of the 12-byte header
// four short), and such a file is left for it to refuse.
bool palette_rewritten(const BmpLayout& layout) {
  const size_t entries = palette_entries(layout);
  return entries >= 1 && entries <= (layout.core ? 260u : 256u);
}

// The file's own headers, or for a palette picture those above, followed
// by where its kept rows go.
std::vector<uint8_t> kept_headers(std::span<const uint8_t> bytes, const BmpLayout& layout) {
  if (palette_rewritten(layout)) return headers_with_whole_palette(bytes, layout);
  return {bytes.begin(), bytes.begin() + long(layout.pixels_at)};
}

}  // namespace

bool is_bmp(std::span<const uint8_t> bytes) {
  if (bytes.size() < 6 || bytes[0] != 'B' || bytes[1] != 'M') return false;
  // A file cut short still gives the length it had.
  return little_endian_at(bytes, 2, 4) >= bytes.size();
}

bool bmp_headers_cut(std::span<const uint8_t> bytes) {
  if (bytes.size() < kFileHeader + 4) return true;
  const uint32_t header_size = little_endian_at(bytes, 14, 4);
  if (!header_size_known(header_size)) return false;
  if (bytes.size() < kFileHeader + header_size) return true;
  const std::optional<BmpLayout> layout = layout_of(bytes);
  return layout && layout->pixels_at > bytes.size();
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
  std::vector<uint8_t> kept = kept_headers(bytes, *layout);
  const size_t kept_rows_at = kept.size();
  kept.resize(kept_rows_at + kept_rows * layout->stride, 0);
  if (layout->core && !palette_rewritten(*layout))
    put_little_endian(kept, kCoreHeightAt, uint32_t(kept_rows), 2);
  else
    put_little_endian(kept, kHeightAt, layout->top_down ? uint32_t(-int32_t(kept_rows)) : uint32_t(kept_rows),
                      4);
  const size_t rows_from = layout->pixels_at + first_kept * layout->stride;
  if (rows_from < bytes.size())
    std::copy_n(bytes.begin() + long(rows_from),
                std::min(kept_rows * layout->stride, bytes.size() - rows_from),
                kept.begin() + long(kept_rows_at));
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
