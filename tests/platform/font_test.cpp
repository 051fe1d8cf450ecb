// The code page 437 font file.
#include "platform/font.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "scratch_folder.hpp"

namespace fleet {
namespace {

// Each glyph is 16 one-byte rows, so whole glyphs compare as arrays; the space must be all zero
// rows.
TEST(Font, TheStandardFontHasCodePage437Glyphs) {
  const Font& font = Font::standard();
  EXPECT_EQ(font.glyphs[' '], (std::array<uint8_t, 16>{}));
  // Every row of glyph 0xDB must have all bits set; the row index is streamed so a failing row is
  // named.
  for (int row = 0; row < 16; ++row) EXPECT_EQ(font.glyphs[0xDB][row], 0xFF) << row;  // the full block
  // The arrow glyphs need only some set bit.
  EXPECT_NE(font.glyphs[0x10], (std::array<uint8_t, 16>{}));                          // the menu arrows
  EXPECT_NE(font.glyphs[0x11], (std::array<uint8_t, 16>{}));
}

TEST(Font, AMissingOrBadFileIsAnErrorNamingIt) {
  const testing::ScratchFolder scratch("font");
  const std::filesystem::path bad = scratch / "bad.psf.gz";
  // Plain text, so this load fails on content rather than absence.
  std::ofstream(bad) << "not a font at all";
  for (const std::string& path : {std::string("/nonexistent/font.psf.gz"), bad.string()}) {
    try {
      Font::load(path);
      ADD_FAILURE() << path << " loaded";
    } catch (const std::runtime_error& e) {
      // Both the missing and the bad path must appear in the message.
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace fleet
