#include <gtest/gtest.h>

#include <string>

#include "refresh_fixture.hpp"

namespace fleet::testing {
namespace {

std::string g1(int code) { return std::string(1, static_cast<char>(code)); }

// An icon drawn from (x, y) has its cyan bow there and a white hull pixel two
// rows below.
bool icon_at(const HeadlessGame& h, int x, int y) { return pixel(h, x, y) == 11 && pixel(h, x, y + 2) == 15; }

struct IconCase {
  int16_t cruisers;
  float pen_x_after;
  float pen_y_after;
};

TEST(CruiserIcons, TwentyToARowFromTheTopLeft) {
  const IconCase cases[] = {
      {0, 15, 380},  {1, 25, 380},   {20, 15, 390},  // the pen wraps after the 20th
      {21, 25, 390}, {90, 115, 420},
  };
  for (const IconCase& c : cases) {
    HeadlessGame h;
    Game& g = h.game;
    set_new_game_values(g);
    g.counts.cruisers = c.cruisers;
    h.platform.draw_line(0, 360, 639, 440, 7, LineKind::FilledBox);
    draw_cruiser_icons(g);

    for (int i = 0; i < c.cruisers; ++i) {
      const int x = 15 + 10 * (i % 20);
      const int y = 380 + 10 * (i / 20);
      EXPECT_TRUE(icon_at(h, x, y)) << c.cruisers << " cruisers, icon " << i + 1;
    }
    EXPECT_EQ(pixel(h, int(c.pen_x_after), int(c.pen_y_after)), 0) << c.cruisers << " cruisers";
    EXPECT_EQ(g.ui.icon_x, c.pen_x_after) << c.cruisers;
    EXPECT_EQ(g.ui.icon_y, c.pen_y_after) << c.cruisers;
    EXPECT_EQ(g.ui.loop_index, c.cruisers + 1) << c.cruisers;
    // The whole icon area is cleared first, and nothing outside it.
    EXPECT_EQ(pixel(h, 209, 429), 0);
    EXPECT_EQ(pixel(h, 211, 400), 7);
  }
}

TEST(CruiserIcons, NegativeCountDrawsNothing) {
  HeadlessGame h;
  Game& g = h.game;
  set_new_game_values(g);
  g.counts.cruisers = -2;
  draw_cruiser_icons(g);
  EXPECT_FALSE(icon_at(h, 15, 380));
  EXPECT_EQ(g.ui.loop_index, 1);
}

TEST(CruisersPanel, CrewAboardCountAndBorder) {
  HeadlessGame h;
  Game& g = h.game;
  set_new_game_values(g);
  g.counts.cruisers = 12;
  draw_cruisers_panel(g);
  EXPECT_EQ(h.text_at(27, 21, 5), " 216 ");
  EXPECT_EQ(h.fg_at(27, 22), 15);
  EXPECT_EQ(h.text_at(23, 13, 5), " 12 " + g1(0xCD));
  EXPECT_EQ(h.fg_at(23, 14), 3);
  EXPECT_TRUE(icon_at(h, 125, 380));
  EXPECT_FALSE(icon_at(h, 135, 380));

  // A shorter count mends the border where the longer one stood.
  g.counts.cruisers = 9;
  draw_cruisers_panel(g);
  EXPECT_EQ(h.text_at(23, 13, 5), " 9 " + g1(0xCD) + g1(0xCD));
  EXPECT_EQ(h.text_at(27, 21, 5), " 162 ");
  EXPECT_TRUE(icon_at(h, 95, 380));
  EXPECT_FALSE(icon_at(h, 105, 380));
}

}  // namespace
}  // namespace fleet::testing
