// The 8x16 code page 437 bitmap font, read from a PSF1 file at start-up.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace fleet {

struct Font {
  // glyphs[code][row]: one byte per pixel row, most significant bit leftmost.
  std::array<std::array<uint8_t, 16>, 256> glyphs{};

  // Reads a PSF1 file, gzip-compressed or not. Throws std::runtime_error
  // naming the file when it is missing or not an 8x16 PSF1 font.
  static Font load(const std::string& path);
  // The font the game uses (FLEET_FONT_PATH, or $FLEET_FONT when set).
  static const Font& standard();
};

}  // namespace fleet
