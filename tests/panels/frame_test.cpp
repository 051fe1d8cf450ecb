// The command screen's frame: 28 rows of double lines and box captions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panels/panels.hpp"
#include "test_support.hpp"

namespace fleet {
namespace {

using testing::HeadlessGame;

std::string s(int n, char c = ' ') { return std::string(n, c); }
const char H = '\xCD';  // horizontal double line
const std::string V = "\xBA";

std::vector<std::string> expected_frame() {
  std::vector<std::string> rows;
  rows.push_back("\xC9\xCD Resources/Stats \xCD\xBB" + s(38) + "\xC9\xCD\xCD Roster costs \xCD\xCD\xCD\xBB");
  for (int r = 2; r <= 22; ++r) rows.push_back(V + s(19) + V + s(38) + V + s(19) + V);
  rows.push_back("\xCC\xCD\xCD Cruisers " + s(7, H) + "\xCA" + s(6, H) + "\xBB\xC9" + s(29, H) + "\xBB" + V +
                 s(19) + V);
  for (int r = 24; r <= 27; ++r) rows.push_back(V + s(26) + V + V + s(29) + V + V + s(19) + V);
  rows.push_back("\xC8\xCD (18 crew each) " + s(9, H) + "\xBC\xC8" + s(4, H) + " Costs are estimates " +
                 s(4, H) + "\xBC\xC8" + s(3, H) + " (r) resets " + s(4, H) + "\xBC");
  return rows;
}

// The side panels fill the boxes after the frame; the cruiser count stands
// on the Cruisers box's top border.
bool filled_by_panels(int row, int column) { return row == 23 && column >= 13 && column <= 16; }

TEST(ScreenFrame, TwentyEightRowsOfEightyColumns) {
  const auto frame = expected_frame();
  ASSERT_EQ(frame.size(), 28u);
  for (const auto& row : frame) ASSERT_EQ(row.size(), 80u);

  HeadlessGame h;
  h.game.ui.ui_colour = 13;
  draw_screen_frame(h.game);

  for (int r = 1; r <= 28; ++r) {
    const std::string shown = h.row(r);
    for (int c = 1; c <= 80; ++c) {
      const char want = frame[r - 1][c - 1];
      if (filled_by_panels(r, c)) continue;
      // Blank cells inside the boxes belong to the panels; the frame's own
      // characters, the open top of the star map and the help box must be
      // exactly as drawn.
      const bool open_map_top = r == 1 && c >= 22 && c <= 59;
      const bool help_box = r >= 24 && r <= 27 && c >= 30 && c <= 58;
      if (want == ' ' && !open_map_top && !help_box) continue;
      EXPECT_EQ(shown[c - 1], want) << "row " << r << " column " << c;
      if (want != ' ') {
        EXPECT_EQ(h.fg_at(r, c), 13) << "row " << r << " column " << c;
      }
    }
  }
}

}  // namespace
}  // namespace fleet
