// Ogg pages of a sound file, for tests that damage a real sound the way a
// broken or hostile file would: a field rewritten, the page's checksum put
// right so that the damage reaches the Vorbis decoder instead of being
// skipped as a torn page.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace fleet::testing {

struct OggPage {
  std::size_t at = 0;    // where the page starts
  std::size_t body = 0;  // where its data starts
  std::size_t end = 0;   // one past its last byte
};

inline std::vector<OggPage> ogg_pages(const std::vector<uint8_t>& bytes) {
  std::vector<OggPage> pages;
  std::size_t at = 0;
  while (at + 27 <= bytes.size() && bytes[at] == 'O' && bytes[at + 1] == 'g' && bytes[at + 2] == 'g' &&
         bytes[at + 3] == 'S') {
    const std::size_t segments = bytes[at + 26];
    if (at + 27 + segments > bytes.size()) break;
    std::size_t size = 0;
    for (std::size_t i = 0; i < segments; ++i) size += bytes[at + 27 + i];
    const OggPage page{at, at + 27 + segments, at + 27 + segments + size};
    if (page.end > bytes.size()) break;
    pages.push_back(page);
    at = page.end;
  }
  return pages;
}

// The Ogg checksum: CRC-32 with polynomial 0x04C11DB7, most significant bit
// first, starting from 0, over the page with its checksum field zero.
inline uint32_t ogg_crc(const uint8_t* data, std::size_t size) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  uint32_t crc = 0;
  for (std::size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xFF];
  return crc;
}

inline uint32_t get_le32(const std::vector<uint8_t>& bytes, std::size_t at) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= uint32_t(bytes[at + std::size_t(i)]) << (8 * i);
  return value;
}

// Puts the page's checksum right after its bytes were changed.
inline void reseal(std::vector<uint8_t>& bytes, const OggPage& page) {
  for (std::size_t i = 22; i < 26; ++i) bytes[page.at + i] = 0;
  const uint32_t crc = ogg_crc(bytes.data() + page.at, page.end - page.at);
  for (std::size_t i = 0; i < 4; ++i) bytes[page.at + 22 + i] = uint8_t(crc >> (8 * i));
}

// Rewrites `size` bytes (1 or 4, little-endian) at `offset` into the data
// of page `index`, and reseals the page.
inline std::vector<uint8_t> with_page_field(std::vector<uint8_t> bytes, std::size_t index, std::size_t offset,
                                            uint32_t value, std::size_t size = 4) {
  const std::vector<OggPage> pages = ogg_pages(bytes);
  if (index >= pages.size() || pages[index].body + offset + size > pages[index].end)
    throw std::out_of_range("no such field in the sound's pages");
  for (std::size_t i = 0; i < size; ++i) bytes[pages[index].body + offset + i] = uint8_t(value >> (8 * i));
  reseal(bytes, pages[index]);
  return bytes;
}

// Where the fields of the Vorbis headers sit in the data of their pages:
// the identification header alone on the first page, the comment header
// first on the second.
constexpr std::size_t kIdChannels = 11;  // one byte
constexpr std::size_t kIdRate = 12;
constexpr std::size_t kCommentVendorLength = 7;

// The comment header's fields after the vendor string: the number of
// comments, then the first comment's length.
inline std::size_t comment_count_offset(const std::vector<uint8_t>& bytes) {
  const OggPage comments = ogg_pages(bytes).at(1);
  return kCommentVendorLength + 4 + get_le32(bytes, comments.body + kCommentVendorLength);
}

// The same sound with a granule position (the count of samples up to the
// end of the page) rewritten on its last page.
inline std::vector<uint8_t> with_last_granule(std::vector<uint8_t> bytes, int64_t granule) {
  const OggPage last = ogg_pages(bytes).back();
  for (int i = 0; i < 8; ++i) bytes[last.at + 6 + std::size_t(i)] = uint8_t(uint64_t(granule) >> (8 * i));
  reseal(bytes, last);
  return bytes;
}

}  // namespace fleet::testing
