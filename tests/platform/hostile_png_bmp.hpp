// PNG and BMP files built against their decoders: image data of nothing but
// empty deflate blocks, the largest pictures, pictures cut short, and BMPs
// in every layout stb_image reads, both ways up. For the picture tests and
// the worst-case benchmark.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <vector>

#include "hostile_pictures.hpp"

namespace fleet::testing {

// Bits into bytes, first bit lowest, as deflate packs them.
class DeflateBits {
 public:
  void put(uint32_t value, int count) {
    held_ |= uint64_t(value & ((uint64_t{1} << count) - 1)) << held_bits_;
    held_bits_ += count;
    for (; held_bits_ >= 8; held_bits_ -= 8, held_ >>= 8) bytes_.push_back(uint8_t(held_));
  }
  // A Huffman code goes in from its first bit, the highest.
  void put_code(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) put(code >> i, 1);
  }
  void align() {
    if (held_bits_) put(0, 8 - held_bits_);
  }
  Bytes bytes() const {
    Bytes out = bytes_;
    if (held_bits_) out.push_back(uint8_t(held_));
    return out;
  }
  size_t bits() const { return bytes_.size() * 8 + size_t(held_bits_); }

 private:
  Bytes bytes_;
  uint64_t held_ = 0;
  int held_bits_ = 0;
};

// How a deflate block that holds nothing is written.
enum class EmptyBlock {
  Fixed,       // the fixed codes and at once the end of the block: ten bits
  Dynamic,     // codes of its own, which a decoder builds tables for: eleven bytes
  Stored,      // a stored block of no bytes: five bytes
  FullTables,  // codes of its own for all 286 literals and lengths and all 30 distances: 90 bytes
};

inline void put_empty_block(DeflateBits& bits, EmptyBlock kind) {
  bits.put(0, 1);  // not the last block
  switch (kind) {
    case EmptyBlock::Fixed:
      bits.put(1, 2);
      bits.put_code(0, 7);  // end of block
      break;
    case EmptyBlock::Dynamic: {
      bits.put(2, 2);
      bits.put(0, 5);   // 257 literal and length codes
      bits.put(0, 5);   // one distance code
      bits.put(15, 4);  // 19 code length codes, in this order:
      // 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1 15
      const int lengths[19] = {0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0};
      for (int length : lengths) bits.put(uint32_t(length), 3);
      // Codes: 18 is 0, 0 is 10, 1 is 11. Lengths of the 258 codes: 256
      // zeros (138 and 118 of them), 1 for the end of block, 0 for the one
      // distance.
      bits.put_code(0, 1), bits.put(138 - 11, 7);
      bits.put_code(0, 1), bits.put(118 - 11, 7);
      bits.put_code(3, 2);
      bits.put_code(2, 2);
      bits.put_code(0, 1);  // end of block, the only code
      break;
    }
    case EmptyBlock::FullTables: {
      bits.put(2, 2);
      bits.put(29, 5);  // 286 literal and length codes
      bits.put(29, 5);  // 30 distance codes
      bits.put(15, 4);  // 19 code length codes, in the order above
      const int lengths[19] = {0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0};
      for (int length : lengths) bits.put(uint32_t(length), 3);
      // Code lengths 4, 5, 8 and 9 are 00, 01, 10 and 11. Literals and
      // lengths: 226 of 8 bits and 60 of 9; distances: 2 of 4 bits and 28
      // of 5. Both codes are complete.
      for (int symbol = 0; symbol < 286; ++symbol) bits.put_code(symbol < 226 ? 2 : 3, 2);
      for (int symbol = 0; symbol < 30; ++symbol) bits.put_code(symbol < 2 ? 0 : 1, 2);
      bits.put_code(452 + (256 - 226), 9);  // end of block, the 31st code of 9 bits
      break;
    }
    case EmptyBlock::Stored:
      bits.put(0, 2);
      bits.align();
      bits.put(0, 16);
      bits.put(0xFFFF, 16);
      break;
  }
}

// The image data of a picture whose filtered rows are `rows`: a zlib stream
// of `empty_blocks` empty blocks, then a stored block of the rows.
inline Bytes empty_blocks_then(size_t empty_blocks, EmptyBlock kind, const Bytes& rows) {
  DeflateBits bits;
  bits.put(0x78, 8), bits.put(0x01, 8);
  for (size_t i = 0; i < empty_blocks; ++i) put_empty_block(bits, kind);
  bits.put(1, 1), bits.put(0, 2), bits.align();  // the last block, stored
  bits.put(uint32_t(rows.size()), 16), bits.put(uint32_t(~rows.size() & 0xFFFF), 16);
  Bytes data = bits.bytes();
  data.insert(data.end(), rows.begin(), rows.end());
  append_big_endian(data, uint32_t(adler32(adler32(0, nullptr, 0), rows.data(), uInt(rows.size()))));
  return data;
}

// A zlib stream with `count` empty blocks put before its own, and a stored
// empty block after them, which brings the stream back to a byte boundary.
inline Bytes with_empty_blocks_first(const Bytes& zlib_stream, size_t count, EmptyBlock kind) {
  DeflateBits bits;
  bits.put(zlib_stream[0], 8), bits.put(zlib_stream[1], 8);
  for (size_t i = 0; i < count; ++i) put_empty_block(bits, kind);
  put_empty_block(bits, EmptyBlock::Stored);
  Bytes out = bits.bytes();
  out.insert(out.end(), zlib_stream.begin() + 2, zlib_stream.end());
  return out;
}

// A PNG whose image data is split into chunks of at most `chunk_size`
// bytes, as encoders write it.
inline Bytes png_in_chunks(uint32_t width, uint32_t height, uint8_t bit_depth, uint8_t colour_type,
                           bool interlaced, const Bytes& data, size_t chunk_size = 1 << 16) {
  constexpr size_t kHeaderEnd = 8 + 12 + 13;
  const Bytes header = png_from(width, height, bit_depth, colour_type, interlaced, {});
  Bytes out(header.begin(), header.begin() + kHeaderEnd);
  for (size_t at = 0; at < data.size(); at += chunk_size)
    append_png_chunk(
        out, "IDAT",
        Bytes(data.begin() + long(at), data.begin() + long(std::min(data.size(), at + chunk_size))));
  append_png_chunk(out, "IEND", {});
  return out;
}

// How LodePNG's encoder is to write a PNG: exactly this layout.
struct PngLayout {
  LodePNGColorType type = LCT_RGBA;
  unsigned bit_depth = 8;
  bool interlaced = false;
  std::vector<uint32_t> palette = {};  // 0xAARRGGBB
  bool stored = false;                 // deflate's stored blocks: rows at known places
};

// `pixels` of `input_type` and `input_depth` (as LodePNG takes them: packed
// below 8 bits, big-endian at 16, palette indices into the layout's
// palette) written in `layout`.
inline Bytes lodepng_encode_as(const Bytes& pixels, unsigned width, unsigned height, const PngLayout& layout,
                               LodePNGColorType input_type = LCT_RGBA, unsigned input_depth = 8) {
  LodePNGState state;
  lodepng_state_init(&state);
  state.encoder.auto_convert = 0;
  if (layout.stored) state.encoder.zlibsettings.btype = 0;
  state.info_png.interlace_method = layout.interlaced;
  state.info_png.color.colortype = layout.type;
  state.info_png.color.bitdepth = layout.bit_depth;
  state.info_raw.colortype = input_type;
  state.info_raw.bitdepth = input_depth;
  for (uint32_t colour : layout.palette) {
    for (LodePNGColorMode* mode : {&state.info_png.color, &state.info_raw})
      if (mode->colortype == LCT_PALETTE)
        lodepng_palette_add(mode, uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour),
                            uint8_t(colour >> 24));
  }
  unsigned char* encoded = nullptr;
  size_t size = 0;
  const unsigned failed = lodepng_encode(&encoded, &size, pixels.data(), width, height, &state);
  lodepng_state_cleanup(&state);
  Bytes png(encoded, encoded + size);
  std::free(encoded);
  if (failed) throw std::runtime_error(lodepng_error_text(failed));
  return png;
}

// The image data of a PNG, its chunks put together.
inline Bytes image_data_of(const Bytes& png) {
  Bytes data;
  for (size_t at = 8; at + 12 <= png.size();) {
    const size_t length =
        size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
    if (std::string(png.begin() + long(at + 4), png.begin() + long(at + 8)) == "IDAT")
      data.insert(data.end(), png.begin() + long(at + 8), png.begin() + long(at + 8 + length));
    at += 12 + length;
  }
  return data;
}

// The colour of the one pixel of the empty-block bombs.
constexpr uint32_t kBombPixel = 0x204060;

// A one-pixel RGB PNG whose image data is empty blocks of one kind, as many
// as fill `file_size`, before the pixel itself.
inline Bytes empty_block_bomb(size_t file_size, EmptyBlock kind) {
  const Bytes row = {0, uint8_t(kBombPixel >> 16), uint8_t(kBombPixel >> 8), uint8_t(kBombPixel)};
  const size_t frame = png_in_chunks(1, 1, 8, 2, false, empty_blocks_then(0, kind, row)).size();
  DeflateBits one;
  put_empty_block(one, kind);
  const size_t bits_each = kind == EmptyBlock::Stored ? 40 : one.bits();
  // Each chunk of 64 KiB of data takes 12 bytes more.
  const size_t room = (file_size - frame) * (1 << 16) / ((1 << 16) + 12) - 8;
  return png_in_chunks(1, 1, 8, 2, false, empty_blocks_then(room * 8 / bits_each, kind, row));
}

// A PNG of 16-bit red, green, blue and alpha at the largest side, rows
// unfiltered: its top-left 640 x 480 is a pattern, the rest black.
// `noisy_rows_in_256` of every 256 rows carry noise in the low byte of each
// sample, which the game's 8 bits drop but deflate cannot shrink: 20 of 256
// bring the file near the data-file cap.
inline uint8_t largest_png_level(uint32_t x, uint32_t y, int channel) {
  if (x >= 640 || y >= 480) return 0;
  return uint8_t((x * (channel + 1) + y * 3) ^ (channel * 85));
}

// `dynamic_empty_blocks` empty blocks with tables of their own come first.
inline Bytes largest_rgba16_png(bool interlaced, int noisy_rows_in_256, size_t dynamic_empty_blocks = 0) {
  constexpr uint32_t kSide = 4096;
  constexpr uint32_t kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  struct Row {
    uint32_t y, first_x, step_x;
  };
  std::vector<Row> rows;  // every row of every pass, in file order
  if (interlaced) {
    for (const auto& pass : kPasses)
      for (uint32_t y = pass[1]; y < kSide && pass[0] < kSide; y += pass[3])
        rows.push_back({y, pass[0], pass[2]});
  } else {
    for (uint32_t y = 0; y < kSide; ++y) rows.push_back({y, 0, 1});
  }
  uint32_t noise = 12345;
  const Bytes deflated = deflate_rows(rows.size(), [&](size_t i, Bytes& line) {
    const Row& row = rows[i];
    const bool noisy = int(i % 256) < noisy_rows_in_256;
    line.assign(1 + size_t(kSide - row.first_x + row.step_x - 1) / row.step_x * 8, 0);  // no filter
    size_t at = 1;
    for (uint32_t x = row.first_x; x < kSide; x += row.step_x) {
      for (int channel = 0; channel < 4; ++channel, at += 2) {
        line[at] = channel == 3 ? 0xFF : largest_png_level(x, row.y, channel);
        if (noisy) {
          noise = noise * 1664525u + 1013904223u;
          line[at + 1] = uint8_t(noise >> 24);
        }
      }
    }
  });
  return png_in_chunks(kSide, kSide, 16, 6, interlaced,
                       with_empty_blocks_first(deflated, dynamic_empty_blocks, EmptyBlock::Dynamic));
}

// The costliest PNG for its rows: 16-bit red, green, blue and alpha at the
// largest side, interlaced, every row of every pass filtered with Paeth's
// predictor and its bytes a 4 KiB random pattern over and over, which
// deflate packs into repeats but the predictor cannot foresee; and
// `full_table_blocks` empty blocks with the largest tables deflate has
// before its rows.
inline Bytes largest_paeth_png(size_t full_table_blocks) {
  constexpr uint32_t kSide = 4096;
  const std::vector<size_t> row_bytes = largest_rgba16_pass_rows();
  Bytes pattern(4096);
  uint32_t noise = 4242;
  for (unsigned char& byte : pattern) {
    noise = noise * 1664525u + 1013904223u;
    byte = uint8_t(noise >> 24);
  }
  size_t at = 0;
  const Bytes rows = deflate_rows(row_bytes.size(), [&](size_t y, Bytes& line) {
    line.resize(row_bytes[y]);
    line[0] = 4;  // Paeth
    for (size_t i = 1; i < line.size(); ++i) line[i] = pattern[at++ % pattern.size()];
  });
  return png_in_chunks(kSide, kSide, 16, 6, true,
                       with_empty_blocks_first(rows, full_table_blocks, EmptyBlock::FullTables));
}

// The pixels, 0xRRGGBB, that a BMP test picture of `width` x `height` shows.
inline uint32_t bmp_test_pixel(uint32_t x, uint32_t y) {
  return (x * 37 + y * 11) % 256 << 16 | (x * 5 + y * 29) % 256 << 8 | ((x ^ y) * 13) % 256;
}

// How a BMP stores its pixels: bits a pixel (1, 4 and 8 through a palette
// of that many colours), which way up, and which header.
struct BmpLayoutOf {
  int bits = 24;
  bool top_down = false;
  bool bitfields = false;  // 16 or 32 bits with colour masks after the header
};

// A BMP of the test picture in that layout. Palette pictures use the
// colours the palette holds: pixel (x, y) takes colour (x + 3 y) mod the
// palette's size, and the palette is grey levels. 16-bit pixels are 5 bits
// a colour; the expected colours are what the decoder makes of them.
inline Bytes bmp_in_layout(uint32_t width, uint32_t height, BmpLayoutOf layout) {
  const bool palette = layout.bits <= 8;
  const uint32_t colours = palette ? 1u << layout.bits : 0;
  const uint32_t masks = layout.bitfields ? 12 : 0;
  const uint32_t stride = (width * uint32_t(layout.bits) + 31) / 32 * 4;
  const uint32_t pixels_at = 14 + 40 + masks + colours * 4;
  const uint32_t size = pixels_at + stride * height;
  Bytes bmp = {'B', 'M'};
  append_little_endian(bmp, size);
  append_little_endian(bmp, 0);
  append_little_endian(bmp, pixels_at);
  append_little_endian(bmp, 40);
  append_little_endian(bmp, width);
  append_little_endian(bmp, layout.top_down ? uint32_t(-int32_t(height)) : height);
  append_little_endian(bmp, 1, 2);
  append_little_endian(bmp, uint32_t(layout.bits), 2);
  append_little_endian(bmp, layout.bitfields ? 3 : 0);
  for (uint32_t field : {stride * height, 2835u, 2835u, colours, 0u}) append_little_endian(bmp, field);
  if (layout.bitfields) {
    const bool sixteen = layout.bits == 16;
    for (uint32_t mask : sixteen
                             ? std::vector<uint32_t>{0xF800, 0x07E0, 0x001F}
                             : std::vector<uint32_t>{0x0000FF00, 0x00FF0000, 0xFF000000})  // red, green, blue
      append_little_endian(bmp, mask);
  }
  for (uint32_t i = 0; i < colours; ++i) {
    const uint8_t level = uint8_t(i * 255 / (colours - 1));
    bmp.insert(bmp.end(), {level, level, level, 0});
  }
  for (uint32_t row = 0; row < height; ++row) {
    const uint32_t y = layout.top_down ? row : height - 1 - row;
    Bytes line;
    uint32_t bits = 0, held = 0;
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t rgb = bmp_test_pixel(x, y);
      const uint32_t r = rgb >> 16, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
      switch (layout.bits) {
        case 1:
        case 4:
        case 8:
          held = held << layout.bits | (x + 3 * y) % colours;
          bits += uint32_t(layout.bits);
          if (bits == 8) line.push_back(uint8_t(held)), bits = held = 0;
          break;
        case 16:
          if (layout.bitfields)
            append_little_endian(line, (r >> 3) << 11 | (g >> 2) << 5 | b >> 3, 2);  // 5-6-5
          else
            append_little_endian(line, (r >> 3) << 10 | (g >> 3) << 5 | b >> 3, 2);  // 5-5-5
          break;
        case 24: line.insert(line.end(), {uint8_t(b), uint8_t(g), uint8_t(r)}); break;
        case 32:
          if (layout.bitfields)
            line.insert(line.end(), {0, uint8_t(r), uint8_t(g), uint8_t(b)});  // as the masks say
          else
            line.insert(line.end(), {uint8_t(b), uint8_t(g), uint8_t(r), 0});
          break;
      }
    }
    if (bits) line.push_back(uint8_t(held << (8 - bits)));
    line.resize(stride, 0);
    bmp.insert(bmp.end(), line.begin(), line.end());
  }
  return bmp;
}

// What the decoder shows for pixel (x, y) of bmp_in_layout's picture.
inline uint32_t bmp_shown_pixel(uint32_t x, uint32_t y, BmpLayoutOf layout) {
  if (layout.bits <= 8) {
    const uint32_t colours = 1u << layout.bits;
    const uint32_t level = (x + 3 * y) % colours * 255 / (colours - 1);
    return level << 16 | level << 8 | level;
  }
  const uint32_t rgb = bmp_test_pixel(x, y);
  if (layout.bits != 16) return rgb;
  // stb_image widens n bits by repeating them.
  const auto widen = [](uint32_t value, int bits) {
    const uint32_t top = value >> (8 - bits);
    return bits == 5 ? (top << 3 | top >> 2) : (top << 2 | top >> 4);
  };
  const int green_bits = layout.bitfields ? 6 : 5;
  return widen(rgb >> 16, 5) << 16 | widen(rgb >> 8 & 0xFF, green_bits) << 8 | widen(rgb & 0xFF, 5);
}

// The colour, 0xRRGGBB, of entry `i` of palette_bmp's palette: never black.
inline uint32_t palette_bmp_colour(uint32_t i) {
  return (i * 37 % 256) << 16 | (i * 91 % 256) << 8 | (255 - i);
}

// The palette index of pixel (x, y) of palette_bmp's picture: every index
// the bits allow, along each row.
inline uint32_t palette_bmp_index(uint32_t x, uint32_t y, int bits) { return (x * 3 + y) % (1u << bits); }

// A bottom-up BMP of 1, 4 or 8 bits a pixel whose palette holds `entries`
// colours, fewer than its pixels use when `entries` is below 1 << bits;
// `core` writes the 12-byte header of the first BMPs, whose palette
// entries are three bytes.
inline Bytes palette_bmp(uint32_t width, uint32_t height, int bits, uint32_t entries, bool core = false) {
  const uint32_t header = core ? 12 : 40, entry = core ? 3 : 4;
  const uint32_t stride = (width * uint32_t(bits) + 31) / 32 * 4;
  const uint32_t pixels_at = 14 + header + entries * entry;
  Bytes bmp = {'B', 'M'};
  append_little_endian(bmp, pixels_at + stride * height);
  append_little_endian(bmp, 0);
  append_little_endian(bmp, pixels_at);
  append_little_endian(bmp, header);
  append_little_endian(bmp, width, core ? 2 : 4);
  append_little_endian(bmp, height, core ? 2 : 4);
  append_little_endian(bmp, 1, 2);
  append_little_endian(bmp, uint32_t(bits), 2);
  if (!core)
    for (uint32_t field : {0u, stride * height, 2835u, 2835u, entries, 0u}) append_little_endian(bmp, field);
  for (uint32_t i = 0; i < entries; ++i) {
    const uint32_t colour = palette_bmp_colour(i);
    bmp.insert(bmp.end(), {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16)});
    if (!core) bmp.push_back(0);
  }
  for (uint32_t row = 0; row < height; ++row) {
    Bytes line(stride, 0);
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t bit = x * uint32_t(bits);
      line[bit / 8] |= uint8_t(palette_bmp_index(x, height - 1 - row, bits) << (8 - bits - bit % 8));
    }
    bmp.insert(bmp.end(), line.begin(), line.end());
  }
  return bmp;
}

// A BMP header of `side` x `side` 24-bit pixels with no pixels after it:
// 54 bytes in all.
inline Bytes bmp_header_alone(uint32_t side) {
  Bytes bmp = bmp_in_layout(1, 1, {});
  bmp.resize(54);
  bmp = with_bmp_length_field(std::move(bmp), 54);
  for (size_t at : {18u, 22u})
    for (int i = 0; i < 4; ++i) bmp[at + size_t(i)] = uint8_t(side >> (8 * i));
  return bmp;
}

// The file cut to `size` bytes, its header's length made to match.
inline Bytes bmp_cut_to(Bytes bmp, size_t size) {
  bmp.resize(size);
  return with_bmp_length_field(std::move(bmp), uint32_t(size));
}

}  // namespace fleet::testing
