// The threat bar: one cell per step of the enemy's approach.
#include <gtest/gtest.h>

#include <string>

#include "panels/panels.hpp"
#include "test_support.hpp"

namespace fleet {
namespace {

using testing::HeadlessGame;

// The cell count equals the approach clamped to 0 to 21, and odd and even cells take different
// glyph bytes from column 39. Colour is 14 up to 5, 5 for 6 to 9, 12 for 10 to 14 and 4 from 15
// on. A negative approach draws nothing and is kept as it is, while anything above 21 is written
// back as 21.
TEST(ThreatBar, CellsGlyphsAndColourFollowTheWholeCounter) {
  struct Case {
    int approach;
    int cells;
    int colour;
  };
  const Case cases[] = {
      {0, 0, 14},   {1, 1, 14},  {5, 5, 14},  {6, 6, 5},   {9, 9, 5},   {10, 10, 12},
      {14, 14, 12}, {15, 15, 4}, {20, 20, 4}, {21, 21, 4}, {25, 21, 4},  // above 21 is stored back as 21
      {-3, 0, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.approach);
    HeadlessGame h;
    h.game.ui.ui_colour = 11;
    h.game.voyage.enemy_approach = static_cast<int16_t>(c.approach);
    draw_threat_bar(h.game);

    EXPECT_EQ(h.text_at(22, 22, 17), "TIME TIL ZETH-UL:");
    EXPECT_EQ(h.fg_at(22, 22), 11);
    EXPECT_EQ(h.game.voyage.enemy_approach, c.approach > 21 ? 21 : c.approach);
    EXPECT_EQ(h.game.ui.bar_colour, c.colour);
    for (int i = 1; i <= 21; ++i) {
      const int column = 38 + i;
      if (i <= c.cells) {
        EXPECT_EQ(h.text_at(22, column, 1), i % 2 ? "\xB0" : "\xB1") << column;
        EXPECT_EQ(h.fg_at(22, column), c.colour) << column;
      } else {
        EXPECT_EQ(h.text_at(22, column, 1), " ") << column;
      }
    }
    // The loop counter is left one past the last cell drawn.
    EXPECT_EQ(h.game.ui.loop_index, c.cells + 1);
  }
}

// The bar only draws cells up to the count, so after a drop from 12 to 0 the old cells stay on
// screen in their old colour.
TEST(ThreatBar, NothingErasesCellsBeyondALowerCount) {
  HeadlessGame h;
  h.game.voyage.enemy_approach = 12;
  draw_threat_bar(h.game);
  h.game.voyage.enemy_approach = 0;  // a jump
  draw_threat_bar(h.game);
  EXPECT_EQ(h.text_at(22, 39, 2), "\xB0\xB1");
  EXPECT_EQ(h.fg_at(22, 50), 12);
}

}  // namespace
}  // namespace fleet
