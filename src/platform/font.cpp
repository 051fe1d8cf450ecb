#include "platform/font.hpp"

#include <zlib.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace fleet {

Font Font::load(const std::string& path) {
  // gzread passes uncompressed files through unchanged, so one reader takes both.
  std::unique_ptr<gzFile_s, decltype(&gzclose)> file(gzopen(path.c_str(), "rb"), &gzclose);
  if (!file) throw std::runtime_error("cannot open the font file " + path);

  uint8_t header[4];
  if (gzread(file.get(), header, sizeof header) != static_cast<int>(sizeof header) || header[0] != 0x36 ||
      header[1] != 0x04)
    throw std::runtime_error("not a PSF1 font: " + path);
  if (header[3] != 16) throw std::runtime_error("not an 8x16 font: " + path);

  Font font;
  // A 512-glyph font (mode bit 0) starts with the same 256 glyphs; the rest is unused.
  const int bytes = static_cast<int>(sizeof font.glyphs);
  if (gzread(file.get(), font.glyphs.data(), bytes) != bytes)
    throw std::runtime_error("font file too short: " + path);
  return font;
}

const Font& Font::standard() {
  static const Font font = [] {
    const char* env = std::getenv("FLEET_FONT");
    return load(env && *env ? env : FLEET_FONT_PATH);
  }();
  return font;
}

}  // namespace fleet
