// JPEG files built from their coefficients, for the work a scan makes
// libjpeg do: dense scans that arithmetic coding packs into a few bytes,
// restart intervals left empty, files cut short or holding no picture data.
// For the JPEG tests, the fuzzer's seeds and the worst-case benchmark.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "hostile_pictures.hpp"

namespace fleet::testing {

// A grey or three-component picture given by its DCT coefficients: every
// block the same, quantised by ones, in the scans of `scans` (none: one
// sequential scan of all components).
struct CoefficientJpeg {
  int width = 8, height = 8;
  int components = 1;       // 1 grey, 3 YCbCr, each at full resolution
  bool arithmetic = false;  // arithmetic coding instead of Huffman's
  unsigned restart_interval = 0;
  JCOEF dc = 0, ac = 0;    // the first coefficient of each block, and the 63 others
  bool alternate = false;  // every other block negated, so each DC differs from the last
  std::vector<jpeg_scan_info> scans = {};
};

inline Bytes jpeg_of_coefficients(const CoefficientJpeg& picture) {
  std::vector<jvirt_barray_ptr> arrays(size_t(picture.components));
  return compress_jpeg([&](jpeg_compress_struct& cinfo) {
    cinfo.image_width = JDIMENSION(picture.width);
    cinfo.image_height = JDIMENSION(picture.height);
    cinfo.input_components = picture.components;
    cinfo.in_color_space = picture.components == 1 ? JCS_GRAYSCALE : JCS_YCbCr;
    jpeg_set_defaults(&cinfo);
    unsigned ones[DCTSIZE2];
    for (unsigned& q : ones) q = 1;
    for (int table = 0; table < 2; ++table) jpeg_add_quant_table(&cinfo, table, ones, 100, TRUE);
    cinfo.arith_code = picture.arithmetic;
    cinfo.optimize_coding = !picture.arithmetic;  // Huffman tables made for these coefficients
    cinfo.restart_interval = picture.restart_interval;
    if (!picture.scans.empty()) {
      cinfo.scan_info = picture.scans.data();
      cinfo.num_scans = int(picture.scans.size());
    }
    const auto common = reinterpret_cast<j_common_ptr>(&cinfo);
    for (int c = 0; c < picture.components; ++c) {
      jpeg_component_info& component = cinfo.comp_info[c];
      component.h_samp_factor = component.v_samp_factor = 1;
      component.width_in_blocks = JDIMENSION((picture.width + 7) / 8);
      component.height_in_blocks = JDIMENSION((picture.height + 7) / 8);
      arrays[size_t(c)] = cinfo.mem->request_virt_barray(common, JPOOL_IMAGE, TRUE, component.width_in_blocks,
                                                         component.height_in_blocks, 1);
    }
    jpeg_write_coefficients(&cinfo, arrays.data());
    for (int c = 0; c < picture.components; ++c) {
      for (JDIMENSION row = 0; row < cinfo.comp_info[c].height_in_blocks; ++row) {
        JBLOCKARRAY blocks = cinfo.mem->access_virt_barray(common, arrays[size_t(c)], row, 1, TRUE);
        for (JDIMENSION column = 0; column < cinfo.comp_info[c].width_in_blocks; ++column) {
          const JCOEF sign = picture.alternate && column % 2 ? -1 : 1;
          blocks[0][column][0] = JCOEF(sign * picture.dc);
          for (int k = 1; k < DCTSIZE2; ++k) blocks[0][column][k] = JCOEF(sign * picture.ac);
        }
      }
    }
  });
}

// Red, green and blue samples of width x height pixels with fine detail
// everywhere, so the scan data is as long as the quality allows.
inline Bytes detailed_rgb(int width, int height) {
  Bytes rgb(size_t(width) * size_t(height) * 3);
  uint32_t state = 12345;
  for (size_t i = 0; i < rgb.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    const size_t pixel = i / 3, x = pixel % size_t(width), y = pixel / size_t(width);
    rgb[i] = uint8_t((x + y) / 32 + (state >> 24) % 24);
  }
  return rgb;
}

// A grey progressive picture whose every coefficient is nonzero, in
// `scans` scans: the DC scan, the first pass of all 63 AC coefficients
// less their lowest bit, and its refinement, repeated up to the count.
// Each refinement scan goes over all 63 coefficients of every block, and
// arithmetic coding packs such a scan into a few dozen bytes.
inline Bytes dense_refinement_jpeg(int width, int height, size_t scans, bool arithmetic) {
  CoefficientJpeg picture{.width = width, .height = height, .arithmetic = arithmetic, .dc = 0, .ac = 3};
  picture.scans = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 1}, {1, {0}, 1, 63, 1, 0}};
  return with_last_scan_repeated(jpeg_of_coefficients(picture), scans - picture.scans.size());
}

// The byte after a scan header, or the file's size when there is none at
// or after `from`.
inline size_t scan_data_at(const Bytes& jpeg, size_t from = 2) {
  for (size_t i = from; i + 3 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) return i + 2 + (size_t(jpeg[i + 2]) << 8 | jpeg[i + 3]);
  return jpeg.size();
}

// The file with the data of every scan cut down to its first `kept` bytes
// (restart markers dropped): its tables and headers, as a file cut short or
// made by hand looks to the decoder.
inline Bytes with_scan_data_cut(const Bytes& jpeg, size_t kept = 0) {
  Bytes out;
  for (size_t at = 0;;) {
    const size_t data = scan_data_at(jpeg, at);
    out.insert(out.end(), jpeg.begin() + long(at), jpeg.begin() + long(data));
    if (data == jpeg.size()) return out;
    size_t end = data;  // the next marker that is not a restart or a stuffed FF
    while (end + 1 < jpeg.size() &&
           !(jpeg[end] == 0xFF && jpeg[end + 1] != 0 && (jpeg[end + 1] < 0xD0 || jpeg[end + 1] > 0xD7)))
      ++end;
    for (size_t i = data; i < end && i - data < kept && jpeg[i] != 0xFF; ++i) out.push_back(jpeg[i]);
    at = end;
  }
}

// The file with the data of every scan replaced by `intervals` - 1 restart
// markers: each restart interval is there and empty, and libjpeg decodes
// it from zero bits.
inline Bytes with_empty_restart_intervals(const Bytes& jpeg, size_t intervals) {
  const Bytes cut = with_scan_data_cut(jpeg);
  Bytes out;
  size_t at = 0;
  for (size_t data = scan_data_at(cut); data < cut.size(); data = scan_data_at(cut, at)) {
    out.insert(out.end(), cut.begin() + long(at), cut.begin() + long(data));
    for (size_t i = 0; i + 1 < intervals; ++i) out.insert(out.end(), {0xFF, uint8_t(0xD0 + i % 8)});
    at = data;
  }
  out.insert(out.end(), cut.begin() + long(at), cut.end());
  return out;
}

// The file with the frame header made to declare another size.
inline Bytes with_declared_size(Bytes jpeg, uint16_t width, uint16_t height) {
  for (size_t i = 2; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] != 0xFF || (jpeg[i + 1] & 0xF0) != 0xC0 || jpeg[i + 1] == 0xC4 || jpeg[i + 1] == 0xCC)
      continue;
    // FF Cn, length (2), precision (1), height (2), width (2)
    jpeg[i + 5] = uint8_t(height >> 8), jpeg[i + 6] = uint8_t(height);
    jpeg[i + 7] = uint8_t(width >> 8), jpeg[i + 8] = uint8_t(width);
    break;
  }
  return jpeg;
}

// One Huffman table as a DHT segment holds it: class and number (0x00 to
// 0x03 DC, 0x10 to 0x13 AC), the count of codes of each length from 1 to
// 16, and the symbols.
inline Bytes huffman_table(uint8_t index, const std::vector<uint8_t>& counts,
                           const std::vector<uint8_t>& symbols) {
  Bytes table = {index};
  table.insert(table.end(), counts.begin(), counts.end());
  table.resize(17, 0);
  table.insert(table.end(), symbols.begin(), symbols.end());
  return table;
}

// Where each segment with marker `marker` starts (its FF), in order,
// stepping over segments by their lengths and over scan data.
inline std::vector<size_t> segments_of(const Bytes& jpeg, uint8_t marker) {
  std::vector<size_t> found;
  for (size_t at = 2; at + 3 < jpeg.size();) {
    if (jpeg[at] != 0xFF || jpeg[at + 1] == 0xD9) break;
    const uint8_t kind = jpeg[at + 1];
    if (kind == marker) found.push_back(at);
    at += 2 + (size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
    if (kind != 0xDA) continue;
    while (at + 1 < jpeg.size() &&
           !(jpeg[at] == 0xFF && jpeg[at + 1] != 0 && (jpeg[at + 1] < 0xD0 || jpeg[at + 1] > 0xD7)))
      ++at;
  }
  return found;
}

// The file with its DHT segment `from_last` from the end (0: the last one)
// holding `tables` instead.
inline Bytes with_huffman_tables_replaced(const Bytes& jpeg, size_t from_last, const Bytes& tables) {
  const std::vector<size_t> segments = segments_of(jpeg, 0xC4);
  const size_t at = segments.at(segments.size() - 1 - from_last);
  const size_t end = at + 2 + (size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
  Bytes out(jpeg.begin(), jpeg.begin() + long(at));
  out.insert(out.end(), {0xFF, 0xC4, uint8_t((tables.size() + 2) >> 8), uint8_t(tables.size() + 2)});
  out.insert(out.end(), tables.begin(), tables.end());
  out.insert(out.end(), jpeg.begin() + long(end), jpeg.end());
  return out;
}

// The scan header `from_last` from the end with its byte `offset` (from the
// marker's FF) set to `value`.
inline Bytes with_scan_header_byte(Bytes jpeg, size_t from_last, size_t offset, uint8_t value) {
  const std::vector<size_t> scans = segments_of(jpeg, 0xDA);
  jpeg.at(scans.at(scans.size() - 1 - from_last) + offset) = value;
  return jpeg;
}

// Two codes of one bit: one of them all ones, which libjpeg refuses.
inline Bytes oversubscribed_table(uint8_t index) { return huffman_table(index, {2}, {0, 1}); }

// The headers and tables of a 4096 x 4096 progressive picture in libjpeg's
// script, with a byte of data in each scan and its last scan's table one
// that libjpeg refuses: a thousand bytes that had libjpeg zero and touch a
// buffer of 96 MiB, scan by scan, before it came to that table.
inline Bytes largest_progressive_with_a_bad_last_table() {
  const Bytes grey(16 * 16 * 3, 0x80);
  const Bytes headers = with_scan_data_cut(encode_jpeg(grey, 16, 16, JCS_RGB, {.progressive = true}), 1);
  return with_declared_size(with_huffman_tables_replaced(headers, 0, oversubscribed_table(0x10)), 4096, 4096);
}

}  // namespace fleet::testing
