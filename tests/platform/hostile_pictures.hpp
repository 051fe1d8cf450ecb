// Picture files built to make a decoder work as hard as a file under the
// data-file cap can, and the encoders they start from: for the picture tests
// and the worst-case benchmark.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

// After cstdio: jpeglib.h needs FILE declared before it.
#include <jpeglib.h>

#include "lodepng.h"

namespace fleet::testing {

using Bytes = std::vector<unsigned char>;

inline void append_big_endian(Bytes& out, uint32_t value) {
  for (int shift : {24, 16, 8, 0}) out.push_back(uint8_t(value >> shift));
}

// Formats the game does not read, which the general decoder it once used
// took: a valid binary PPM of 16-bit samples (it read past its buffer
// turning them into 8 bits) and a 49-byte Radiance HDR file cut short in
// its first row (it looped forever).
inline Bytes sixteen_bit_ppm() {
  const std::string header = "P6\n1 1\n65535\n";
  Bytes ppm(header.begin(), header.end());
  ppm.insert(ppm.end(), {0xFF, 0xFF, 0x80, 0x00, 0x00, 0x01});
  return ppm;
}

inline Bytes cut_radiance_hdr() {
  const std::string header = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 2\n";
  Bytes hdr(header.begin(), header.end());
  hdr.insert(hdr.end(), {0x02, 0x02, 0x00, 0x02});  // a run-length row begun, then the end
  return hdr;
}

inline void append_little_endian(Bytes& out, uint32_t value, int bytes = 4) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// The BMP with its header's file length rewritten.
inline Bytes with_bmp_length_field(Bytes bmp, uint32_t length) {
  for (int i = 0; i < 4; ++i) bmp[size_t(2 + i)] = uint8_t(length >> (8 * i));
  return bmp;
}

// A BMP of side x side 32-bit pixels whose colour masks are not the usual
// ones, so every pixel takes stb_image's slowest path, and which holds no
// pixels at all: the file is its header, and the rows are read past its
// end.
inline Bytes hollow_bmp(uint32_t side) {
  constexpr uint32_t kHeaders = 14 + 40 + 12;  // file header, info header, masks
  Bytes bmp = {'B', 'M'};
  append_little_endian(bmp, kHeaders);  // the file's length
  append_little_endian(bmp, 0);
  append_little_endian(bmp, kHeaders);  // where the pixels start
  for (uint32_t field : {40u, side, side}) append_little_endian(bmp, field);
  append_little_endian(bmp, 1, 2);                                                         // planes
  append_little_endian(bmp, 32, 2);                                                        // bits a pixel
  for (uint32_t field : {3u, 0u, 2835u, 2835u, 0u, 0u}) append_little_endian(bmp, field);  // masks follow
  for (uint32_t mask : {0x000000FFu, 0x0000FF00u, 0x00FF0000u})
    append_little_endian(bmp, mask);  // red and blue swapped
  return bmp;
}

// A PNG's colour type and bit depth, as the tables of layouts list them.
struct PngColour {
  LodePNGColorType type;
  unsigned bit_depth;
};

// How such a table names its case of `colour` at `width` x `height`.
inline std::string png_case_name(const PngColour& colour, unsigned width, unsigned height,
                                 unsigned interlace) {
  return std::to_string(colour.type) + " " + std::to_string(colour.bit_depth) + " bits " +
         std::to_string(width) + "x" + std::to_string(height) + " interlace " + std::to_string(interlace);
}

// A PNG chunk: length, type, data, CRC of type and data.
inline void append_png_chunk(Bytes& out, const char* type, const Bytes& data) {
  append_big_endian(out, uint32_t(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  append_big_endian(out, lodepng_crc32(out.data() + start, out.size() - start));
}

// Deflates the rows that `row(y, into)` writes, one after another.
template <class Row>
Bytes deflate_rows(size_t rows, Row&& row) {
  z_stream z{};
  if (deflateInit(&z, 9) != Z_OK) throw std::runtime_error("deflateInit");
  Bytes line, compressed;
  unsigned char buffer[65536];
  for (size_t y = 0; y <= rows; ++y) {
    const bool last = y == rows;
    line.clear();
    if (!last) row(y, line);
    z.next_in = line.data();
    z.avail_in = uInt(line.size());
    do {
      z.next_out = buffer;
      z.avail_out = sizeof buffer;
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      compressed.insert(compressed.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return compressed;
}

// A PNG from its header fields and its filtered rows, already deflated.
inline Bytes png_from(uint32_t width, uint32_t height, uint8_t bit_depth, uint8_t colour_type,
                      bool interlaced, const Bytes& deflated_rows) {
  Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes header;
  append_big_endian(header, width);
  append_big_endian(header, height);
  header.insert(header.end(), {bit_depth, colour_type, 0, 0, uint8_t(interlaced)});
  append_png_chunk(out, "IHDR", header);
  append_png_chunk(out, "IDAT", deflated_rows);
  append_png_chunk(out, "IEND", {});
  return out;
}

// One pixel, and image data filled up to `file_size` with deflate blocks of
// a mebibyte of zeros each: about a thousand times the file's size once
// inflated.
inline Bytes image_data_bomb(size_t file_size) {
  const Bytes zeros(size_t{1} << 20, 0);
  Bytes block(compressBound(uLong(zeros.size())));
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflate");
  z.next_in = const_cast<unsigned char*>(zeros.data());
  z.avail_in = uInt(zeros.size());
  z.next_out = block.data();
  z.avail_out = uInt(block.size());
  deflate(&z, Z_SYNC_FLUSH);  // ends on a byte, so the blocks can follow one another
  block.resize(block.size() - z.avail_out);
  deflateEnd(&z);
  Bytes data = {0x78, 0xDA};
  constexpr size_t kFrame = 8 + 3 * 12 + 13 + 6;  // signature, chunks, header, last block and checksum
  while (kFrame + data.size() + block.size() <= file_size)
    data.insert(data.end(), block.begin(), block.end());
  data.insert(data.end(), {0x03, 0x00});  // the last block, empty
  append_big_endian(data, 1);             // a checksum no decoder gets to
  return png_from(1, 1, 8, 2, false, data);
}

// The filtered length of every row of every pass of an interlaced picture
// of 4096 x 4096 pixels of 16-bit red, green, blue and alpha, in file
// order.
inline std::vector<size_t> largest_rgba16_pass_rows() {
  constexpr uint32_t kSide = 4096, kBytesPerPixel = 8;
  // Each Adam7 pass: first column and row, then steps across and down.
  constexpr uint32_t kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  std::vector<size_t> row_bytes;
  for (const auto& pass : kPasses) {
    const uint32_t columns = (kSide - pass[0] + pass[2] - 1) / pass[2];
    const uint32_t rows = (kSide - pass[1] + pass[3] - 1) / pass[3];
    row_bytes.insert(row_bytes.end(), rows, 1 + size_t(columns) * kBytesPerPixel);
  }
  return row_bytes;
}

// The largest PNG the game takes, made as costly to decode as the cap on
// data files allows: 4096 x 4096 pixels of 16-bit red, green, blue and
// alpha (128 MiB once inflated), stored in the seven interlace passes with
// the Paeth filter on every row. Its pixels are black, so it deflates to
// well under the cap.
inline Bytes largest_png() {
  constexpr uint32_t kSide = 4096;
  const std::vector<size_t> row_bytes = largest_rgba16_pass_rows();
  const Bytes rows = deflate_rows(row_bytes.size(), [&](size_t y, Bytes& line) {
    line.assign(row_bytes[y], 0);
    line[0] = 4;  // Paeth
  });
  return png_from(kSide, kSide, 16, 6, true, rows);
}

// `count` colour profiles of `profile_size` bytes each, put after the
// header. Profiles are zlib-compressed, so one of 16 MB takes 16 KB.
inline Bytes with_icc_profiles(Bytes png, size_t count, size_t profile_size) {
  const Bytes profile(profile_size, 0);
  uLongf packed_size = compressBound(uLong(profile_size));
  Bytes packed(packed_size);
  if (compress2(packed.data(), &packed_size, profile.data(), uLong(profile_size), 9) != Z_OK)
    throw std::runtime_error("compress2");
  packed.resize(packed_size);
  Bytes data = {'i', 'c', 'c', 0, 0};  // name, its end, compression method
  data.insert(data.end(), packed.begin(), packed.end());
  Bytes chunk;
  append_png_chunk(chunk, "iCCP", data);
  constexpr size_t kAfterHeader = 8 + 12 + 13;
  Bytes out(png.begin(), png.begin() + kAfterHeader);
  for (size_t i = 0; i < count; ++i) out.insert(out.end(), chunk.begin(), chunk.end());
  out.insert(out.end(), png.begin() + kAfterHeader, png.end());
  return out;
}

// `png` filled up to `file_size` with 16 MB colour profiles, as many as
// fit: a decoder that reads them inflates each one again.
inline Bytes icc_bomb(const Bytes& png, size_t file_size) {
  constexpr size_t kProfile = 16'000'000;
  const size_t one = with_icc_profiles(png, 1, kProfile).size() - png.size();
  return with_icc_profiles(png, (file_size - png.size()) / one, kProfile);
}

// How libjpeg's encoder lays a picture out.
struct JpegLayout {
  bool progressive = false;         // libjpeg's own progressive script
  bool arithmetic = false;          // arithmetic coding instead of Huffman's
  bool scan_per_component = false;  // sequential, one scan for each component
  bool subsampled = false;          // libjpeg's default sampling: colour at half resolution both ways
  int quality = 90;
  bool subsampled_across = false;  // colour at half resolution across only
};

// libjpeg's encoder into memory: `encode` sets it up and gives it the
// picture, started and written but not finished. What libjpeg is given a
// pointer to (scan scripts, coefficient arrays) must outlive the call.
template <class Encode>
Bytes compress_jpeg(Encode&& encode) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  encode(cinfo);
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// `samples` holds width x height pixels of the colour space's components
// (1 grey, 3 RGB, 4 CMYK); colour is kept at full resolution unless the
// layout says otherwise.
inline Bytes encode_jpeg(const Bytes& samples, int width, int height, J_COLOR_SPACE space,
                         JpegLayout layout = {}) {
  std::vector<jpeg_scan_info> scans;
  return compress_jpeg([&](jpeg_compress_struct& cinfo) {
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.in_color_space = space;
    cinfo.input_components = space == JCS_GRAYSCALE ? 1 : space == JCS_CMYK ? 4 : 3;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, layout.quality, TRUE);
    cinfo.arith_code = layout.arithmetic;
    for (int c = 0; c < cinfo.num_components && !layout.subsampled; ++c)
      cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    if (layout.subsampled_across) cinfo.comp_info[0].h_samp_factor = 2;
    if (layout.progressive) jpeg_simple_progression(&cinfo);
    if (layout.scan_per_component) {
      for (int c = 0; c < cinfo.num_components; ++c) scans.push_back({1, {c}, 0, 63, 0, 0});
      cinfo.scan_info = scans.data();
      cinfo.num_scans = cinfo.num_components;
    }
    jpeg_start_compress(&cinfo, TRUE);
    const size_t row_bytes = size_t(width) * size_t(cinfo.input_components);
    while (cinfo.next_scanline < cinfo.image_height) {
      JSAMPROW row = const_cast<unsigned char*>(samples.data()) + cinfo.next_scanline * row_bytes;
      jpeg_write_scanlines(&cinfo, &row, 1);
    }
  });
}

// The JPEG with its last scan (marker, header and data) repeated `count`
// times more before the end marker. Each copy goes over every block of its
// components again. An encoder never repeats a scan; libjpeg only warns of
// a refinement that refines nothing, and the last scan of its progressive
// script refines all 63 AC coefficients of the first component, the most a
// decoder must look at in a scan.
inline Bytes with_last_scan_repeated(Bytes jpeg, size_t count) {
  size_t last_scan = 0;  // FF DA: FF in scan data is always followed by 00
  for (size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) last_scan = i;
  const Bytes scan(jpeg.begin() + long(last_scan), jpeg.end() - 2);  // up to FF D9
  for (size_t i = 0; i < count; ++i) jpeg.insert(jpeg.end() - 2, scan.begin(), scan.end());
  return jpeg;
}

// A progressive JPEG of width x height mid-grey pixels, the ten scans of
// libjpeg's script and `extra_scans` more.
inline Bytes progressive_jpeg_with_scans(int width, int height, size_t extra_scans) {
  const Bytes grey(size_t(width) * size_t(height) * 3, 0x80);
  return with_last_scan_repeated(encode_jpeg(grey, width, height, JCS_RGB, {.progressive = true}),
                                 extra_scans);
}

// An 8 x 8 progressive JPEG filled up to `file_size` with scans, as many
// as fit (a dozen bytes each).
inline Bytes scan_bomb(size_t file_size) {
  const Bytes none = progressive_jpeg_with_scans(8, 8, 0);
  const size_t per_scan = progressive_jpeg_with_scans(8, 8, 1).size() - none.size();
  return progressive_jpeg_with_scans(8, 8, (file_size - none.size()) / per_scan);
}

}  // namespace fleet::testing
