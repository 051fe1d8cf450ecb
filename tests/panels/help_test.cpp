// Help texts of the command menu and the wrap of its marker row.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "panels/panels.hpp"
#include "test_support.hpp"

namespace fleet {
namespace {

using testing::HeadlessGame;

using Lines = std::array<std::string, 4>;

// The four 27-character lines for Assign Crew at row 4; also expected when the marker wraps down
// past the last entry.
const Lines kAssign = {"Assign crew to different   ", "fleet occupations. This    ",
                       "affects resource usage and ", "overall performance.       "};
// Row 18's lines, also expected when the marker wraps up from rows before the first entry.
const Lines kSave = {"Game will be saved and then", "shuts down. You can resume ",
                     "playing later where you    ", "left off, with all stats.  "};

// Each command row, the even rows 4 to 18, shows its four lines in colour 10 at rows 24 to 27 from
// column 31. A row past 18 wraps to 4 and a row before 4 wraps to 18, and show_menu_help writes
// the wrapped row back into cursor_row.
TEST(MenuHelp, EachEntryShowsItsFourLines) {
  struct Case {
    float row_before;
    float row_after;
    Lines lines;
  };
  const Case cases[] = {
      {4, 4, kAssign},
      {6,
       6,
       {"Harvest resources from the ", "planets and comets in this ", "star system. Take too long ",
        "and you risk the Zeth-Ul.  "}},
      {8,
       8,
       {"The Zeth-Ul patrol space.  ", "Send out small cruisers?   ", "Perhaps you can find a lone",
        "patrol and steal resources!"}},
      {10,
       10,
       {"If desperate for resources ", "you can force the fleet to ", "make sacrifices. Negatively",
        "affects all. Uses up time!!"}},
      {12,
       12,
       {"Regain some of the metals  ", "and fuel used to build it. ", "The 18 crew will return    ",
        "to the free duty roster.   "}},
      {14,
       14,
       {"View the next star systems ", "you can jump to. Any crew  ", "changes will take affect   ",
        std::string("on resources. Min: 4 x ") + "\x0F" + "   "}},
      {16,
       16,
       {"This will idle time, thus  ", "risking a Zeth-Ul attack.  ", "But it can be useful to see",
        "affects of crew assignment."}},
      {18, 18, kSave},
      {20, 4, kAssign},  // down from the last entry
      {19, 4, kAssign},
      {2, 18, kSave},  // up from the first entry
      {3, 18, kSave},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row_before);
    HeadlessGame h;
    h.game.ui.cursor_row = c.row_before;
    show_menu_help(h.game);
    EXPECT_EQ(h.game.ui.cursor_row, c.row_after);
    for (int k = 0; k < 4; ++k) {
      // Every line fills exactly columns 31 to 57, so checking the colour at column 57 covers each
      // line's last cell.
      ASSERT_EQ(c.lines[k].size(), 27u);
      EXPECT_EQ(h.text_at(24 + k, 31, 27), c.lines[k]) << k;
      EXPECT_EQ(h.fg_at(24 + k, 31), 10);
      EXPECT_EQ(h.fg_at(24 + k, 57), 10);
    }
    // On a fresh headless game a blank column 58 shows nothing was written past the box's text
    // columns.
    EXPECT_EQ(h.text_at(24, 58, 1), " ");  // nothing past the box's text columns
  }
}

// A row that isn't a command, such as 5, neither moves the marker nor replaces the text, so row
// 18's lines stay.
TEST(MenuHelp, RowWithoutAnEntryKeepsTheLastText) {
  HeadlessGame h;
  h.game.ui.cursor_row = 18;
  show_menu_help(h.game);
  h.game.ui.cursor_row = 5;  // the roster's first row, not a command
  show_menu_help(h.game);
  EXPECT_EQ(h.game.ui.cursor_row, 5.0f);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(h.text_at(24 + k, 31, 27), kSave[k]);
}

}  // namespace
}  // namespace fleet
