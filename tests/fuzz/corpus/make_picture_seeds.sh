#!/usr/bin/env bash
# Makes the hand-made seeds of the picture fuzzer in picture/: small files
# of the layouts the shipped pictures do not have (a 24-bit and a palette
# BMP, a progressive JPEG, an interlaced and a 16-bit PNG). Needs
# ImageMagick (scripts/install-deps --assets).
set -euo pipefail
cd "$(dirname "$0")/picture"
picture=(-size 16x12 gradient:'#C86432-#3264C8')
convert "${picture[@]}" -strip BMP3:rgb24.bmp
convert "${picture[@]}" -strip -colors 16 -type Palette BMP3:palette.bmp
convert "${picture[@]}" -strip -interlace JPEG -quality 80 progressive.jpg
convert "${picture[@]}" -strip -interlace PNG PNG24:interlaced.png
convert "${picture[@]}" -strip -depth 16 PNG48:sixteen_bit.png

# Hostile PNG and BMP seeds, from the generators of the picture tests
# (tests/platform/hostile_png_bmp.hpp): empty deflate blocks of each kind,
# 16-bit pictures larger than the part the game keeps, rows and passes,
# pictures cut short (a BMP with its length field rewritten and without), a
# BMP header that declares 4096 x 4096 pixels and holds none, palette BMPs
# whose pixels go past their palette, and BMPs of every layout stored top
# row first. Needs g++, zlib, LodePNG and libjpeg (scripts/install-deps).
maker=$(mktemp -d)
trap 'rm -rf "$maker"' EXIT
cat >"$maker/seeds.cpp" <<'CPP'
#include <fstream>
#include <string>

#include "platform/hostile_png_bmp.hpp"

using namespace fleet::testing;

static void save(const std::string& name, const Bytes& bytes) {
  std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

// 16-bit red, green, blue and alpha, 700 x 500: wider and taller than the
// part the game keeps.
static Bytes sixteen_bit(bool interlaced) {
  Bytes raw;
  for (unsigned y = 0; y < 500; ++y)
    for (unsigned x = 0; x < 700; ++x)
      for (unsigned channel = 0; channel < 4; ++channel) raw.insert(raw.end(), {uint8_t(x + y * channel), uint8_t(y)});
  LodePNGState state;
  lodepng_state_init(&state);
  state.encoder.auto_convert = 0;
  state.info_png.interlace_method = interlaced;
  state.info_png.color.colortype = state.info_raw.colortype = LCT_RGBA;
  state.info_png.color.bitdepth = state.info_raw.bitdepth = 16;
  unsigned char* png = nullptr;
  size_t size = 0;
  lodepng_encode(&png, &size, raw.data(), 700, 500, &state);
  lodepng_state_cleanup(&state);
  Bytes out(png, png + size);
  std::free(png);
  return out;
}

int main() {
  save("empty_fixed.png", empty_block_bomb(16 << 10, EmptyBlock::Fixed));
  save("empty_dynamic.png", empty_block_bomb(16 << 10, EmptyBlock::Dynamic));
  save("empty_stored.png", empty_block_bomb(16 << 10, EmptyBlock::Stored));
  const Bytes rows = sixteen_bit(false);
  save("sixteen_bit_large.png", rows);
  save("sixteen_bit_large_cut.png", Bytes(rows.begin(), rows.begin() + long(rows.size() / 2)));
  save("sixteen_bit_interlaced.png", sixteen_bit(true));
  save("empty_full_tables.png", empty_block_bomb(16 << 10, EmptyBlock::FullTables));
  save("header_alone.bmp", bmp_header_alone(4096));
  const Bytes bmp = bmp_in_layout(16, 12, {});
  save("cut.bmp", bmp_cut_to(bmp, bmp.size() / 2));
  save("cut_length_kept.bmp", Bytes(bmp.begin(), bmp.begin() + long(bmp.size() / 2)));
  save("short_palette.bmp", palette_bmp(16, 12, 8, 5));
  save("short_palette_core.bmp", palette_bmp(16, 12, 4, 3, true));
  const BmpLayoutOf layouts[] = {{1}, {4}, {8}, {16}, {24}, {32}, {16, false, true}, {32, false, true}};
  for (BmpLayoutOf layout : layouts) {
    layout.top_down = true;
    save("top_down_" + std::to_string(layout.bits) + (layout.bitfields ? "_masks" : "") + ".bmp",
         bmp_in_layout(16, 12, layout));
  }
}
CPP
repo=$(cd ../../../.. && pwd)
g++ -std=c++20 -O1 -I"$repo/tests" -I"$repo/src" "$maker/seeds.cpp" -o "$maker/seeds" -lz -llodepng -ljpeg
"$maker/seeds"
