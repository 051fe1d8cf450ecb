// Writes the JPEG seeds of the picture fuzzer into the folder it is given:
// each kind of file the decoder costs, refuses or names as damaged, kept
// small (a large picture is declared in the frame header of a small one, or
// is flat grey). From the repository's root:
//
//   c++ -std=c++20 -Itests/platform tests/fuzz/make_jpeg_seeds.cpp -ljpeg -lz -o /tmp/make_jpeg_seeds &&
//     /tmp/make_jpeg_seeds tests/fuzz/corpus/picture
#include <cstdio>
#include <string>

#include "hostile_jpegs.hpp"

using namespace fleet::testing;

namespace {

void write(const std::string& folder, const char* name, const Bytes& bytes) {
  const std::string path = folder + "/" + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  write(folder, "jpeg_arithmetic_refinements_2312x2320x100.jpg",
        with_declared_size(dense_refinement_jpeg(16, 16, 100, true), 2312, 2320));
  write(folder, "jpeg_arithmetic_refinements_4096x4096x32.jpg",
        with_declared_size(dense_refinement_jpeg(16, 16, 32, true), 4096, 4096));
  write(folder, "jpeg_101_scans.jpg", dense_refinement_jpeg(16, 16, 101, true));
  CoefficientJpeg large{.width = 16, .height = 16, .components = 3, .arithmetic = true, .dc = 0, .ac = 16384};
  for (int c = 0; c < 3; ++c) large.scans.push_back({1, {c}, 0, 63, 0, 0});
  write(folder, "jpeg_arithmetic_large_coefficients.jpg",
        with_declared_size(jpeg_of_coefficients(large), 4096, 4096));
  CoefficientJpeg restarts{.width = 16, .height = 16, .restart_interval = 1, .dc = 1000, .ac = 1000};
  restarts.scans = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 1}, {1, {0}, 1, 63, 1, 0}};
  write(folder, "jpeg_empty_restart_intervals.jpg",
        with_declared_size(with_empty_restart_intervals(jpeg_of_coefficients(restarts), 32 * 32), 256, 256));

  const Bytes baseline = encode_jpeg(detailed_rgb(64, 48), 64, 48, JCS_RGB);
  const Bytes progressive = encode_jpeg(detailed_rgb(64, 48), 64, 48, JCS_RGB, {.progressive = true});
  const size_t data = scan_data_at(baseline);
  write(folder, "jpeg_cut_in_data.jpg",
        Bytes(baseline.begin(), baseline.begin() + long(data + (baseline.size() - data) / 2)));
  write(folder, "jpeg_progressive_cut.jpg",
        Bytes(progressive.begin(), progressive.end() - long(progressive.size() / 3)));
  write(folder, "jpeg_headers_alone_4096x4096.jpg",
        with_declared_size(with_scan_data_cut(progressive), 4096, 4096));

  // Tables libjpeg refuses only once a scan uses them, in the last scan of
  // a progressive picture of the largest size; and arithmetic-coded
  // pictures declared at sizes refused as too large to decode.
  write(folder, "jpeg_bad_last_table_4096x4096.jpg", largest_progressive_with_a_bad_last_table());
  write(folder, "jpeg_undefined_last_table.jpg", with_scan_header_byte(progressive, 0, 6, 0x03));
  const Bytes arithmetic = encode_jpeg(detailed_rgb(64, 48), 64, 48, JCS_RGB, {.arithmetic = true});
  write(folder, "jpeg_arithmetic_sequential_3000x2000.jpg", with_declared_size(arithmetic, 3000, 2000));
  const Bytes arithmetic_progressive =
      encode_jpeg(detailed_rgb(64, 48), 64, 48, JCS_RGB, {.progressive = true, .arithmetic = true});
  write(folder, "jpeg_arithmetic_progressive_1279x1001.jpg",
        with_declared_size(arithmetic_progressive, 1279, 1001));

  // Flat grey at the largest size, with Huffman tables made for it: two
  // bits a block.
  CoefficientJpeg flat{.width = 4096, .height = 4096};
  write(folder, "jpeg_grey_4096x4096.jpg", jpeg_of_coefficients(flat));
  flat.scans = {{1, {0}, 0, 0, 0, 1}, {1, {0}, 1, 63, 0, 0}, {1, {0}, 0, 0, 1, 0}};
  write(folder, "jpeg_grey_progressive_4096x4096.jpg", jpeg_of_coefficients(flat));
  return 0;
}
