// The star map: black field, stars, grid, threat bar, header, cruisers, and
// the hand-over to the ambush.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "panels/panels.hpp"
#include "voyage/voyage_support.hpp"

namespace fleet {
namespace {

using testing::VoyageGame;

// Approach 21 is the end of the bar and 25 lies past it. Both make draw_star_map hand over to the
// ambush after drawing only the bar's label, and they leave cells, header and cruiser count
// untouched.
TEST(StarMap, ThreatAtItsEndStopsThePlayMusicAndHandsOverWithoutTheRest) {
  for (int approach : {21, 25}) {
    SCOPED_TRACE(approach);
    VoyageGame h;
    h.open_music();
    Game& g = h.game;
    g.voyage.enemy_approach = static_cast<int16_t>(approach);
    g.voyage.captain_name = "Ada";
    g.counts.cruisers = 95;

    EXPECT_EQ(draw_star_map(g), Scene::EnemyAmbush);

    EXPECT_EQ(h.text_at(22, 22, 17), "TIME TIL ZETH-UL:");
    EXPECT_EQ(h.text_at(22, 39, 21), std::string(21, ' '));  // no cells
    EXPECT_EQ(h.text_at(1, 24, 12), std::string(12, ' '));   // no header
    EXPECT_EQ(h.text_at(2, 25, 12), std::string(12, ' '));
    EXPECT_EQ(g.counts.cruisers, 95);  // the cruisers panel's cap is not reached
    // The music is stopped rather than changed: the sound log must hold exactly these five stop
    // entries, in this order.
    const std::vector<std::string> expected = {"stop data\\m_battle.ogg", "stop data\\m_danger.ogg",
                                               "stop data\\m_hyper.ogg", "stop data\\m_orbit.ogg",
                                               "stop data\\m_space.ogg"};
    EXPECT_EQ(h.sound_log(), expected);
  }
}

// One step short of the end, the whole map is drawn and no scene is returned.
TEST(StarMap, BelowTheEndDrawsCellsHeaderAndCruisers) {
  VoyageGame h;
  h.open_music();
  Game& g = h.game;
  g.ui.ui_colour = 3;
  g.voyage.enemy_approach = 20;
  g.voyage.captain_name = "Ada Vance";
  g.voyage.gate = 7;
  g.counts.cruisers = 95;
  g.crew.job_cruiser_build = 100;
  g.counts.cruiser_progress = 50;

  EXPECT_EQ(draw_star_map(g), std::nullopt);

  // Twenty cells for approach 20, with two glyph bytes alternating; the last one, at column 58,
  // takes colour 4.
  EXPECT_EQ(h.text_at(22, 39, 20), std::string("\xB0\xB1\xB0\xB1\xB0\xB1\xB0\xB1\xB0\xB1") +
                                       "\xB0\xB1\xB0\xB1\xB0\xB1\xB0\xB1\xB0\xB1");
  EXPECT_EQ(h.fg_at(22, 58), 4);
  // The header labels take ui_colour, and the values after them take colour 14.
  EXPECT_EQ(h.text_at(1, 24, 18), "Captain: Ada Vance");
  EXPECT_EQ(h.fg_at(1, 24), 3);
  EXPECT_EQ(h.fg_at(1, 33), 14);
  // The name, two blanks, "(", the number with its blanks, ")".
  EXPECT_EQ(h.text_at(2, 25, 23), "System: System 7  ( 7 )");
  EXPECT_EQ(h.fg_at(2, 25), 3);
  EXPECT_EQ(h.fg_at(2, 33), 14);
  EXPECT_EQ(h.fg_at(2, 47), 14);

  // Drawing the cruisers brings 95 down to 90, shows 90 on row 23 and zeroes the cruiser job and
  // its progress. The sound log stays empty.
  EXPECT_EQ(g.counts.cruisers, 90);
  EXPECT_EQ(h.text_at(23, 13, 4), " 90 ");
  EXPECT_EQ(g.crew.job_cruiser_build, 0.0f);
  EXPECT_EQ(g.counts.cruiser_progress, 0.0f);
  EXPECT_TRUE(h.sound_log().empty());
}

// A gate past the system catalogue leaves the name out and shows only the bracketed number,
// without an error box.
TEST(StarMap, HeaderPastTheCatalogueShowsOnlyTheNumber) {
  VoyageGame h;
  h.game.voyage.enemy_approach = 0;
  h.game.voyage.gate = 107;
  EXPECT_EQ(draw_star_map(h.game), std::nullopt);
  EXPECT_EQ(h.text_at(2, 33, 9), "  ( 107 )");
  EXPECT_TRUE(h.backend.error_boxes().empty());
}

// Fourteen grid lines run each way, at x = 188, 209, … 461 and y = 23, 45, … 309; border column
// 167 is not one of them.
bool on_grid(int x, int y) {
  for (int i = 1; i <= 14; ++i)
    if (x == 21 * i + 167 || y == 22 * i + 1) return true;
  return false;
}

// Two games seeded alike must draw identical fields, and 500 stars at three draws each leave the
// generator exactly 1500 steps on.
TEST(StarMap, StarFieldComesFromTheGeneratorColourThenYThenX) {
  VoyageGame first;
  VoyageGame second;
  first.game.voyage.enemy_approach = 0;
  second.game.voyage.enemy_approach = 0;
  first.platform.random().state = 4242;
  second.platform.random().state = 4242;
  // Something old inside the map that the black field must cover.
  first.platform.draw_line(300, 200, 310, 210, 7, LineKind::FilledBox);

  // The first game also has an old box inside the field, which the black fill must cover before
  // the stars go on.
  draw_star_map(first.game);
  draw_star_map(second.game);

  for (int y = 1; y <= 356; ++y)
    for (int x = 167; x <= 473; ++x) ASSERT_EQ(first.pixel(x, y), second.pixel(x, y)) << x << "," << y;
  EXPECT_EQ(first.platform.random().state, testing::state_after(4242, 1500));

  // Replay the 500 stars; the last star on a pixel wins, the grid covers
  // them, and the text rows at the top and bottom are left out.
  Random24 replay;
  replay.state = 4242;
  std::map<std::pair<int, int>, int> stars;
  for (int i = 0; i < 500; ++i) {
    // Each star draws colour, then y, then x: x spans 167 to 472, y 1 to 356 and colour 1 to 15.
    const double r1 = replay.next(), r2 = replay.next(), r3 = replay.next();
    const int x = static_cast<int>(std::floor(r3 * 306.0)) + 167;
    const int y = static_cast<int>(std::floor(r2 * 356.0)) + 1;
    // A later star on the same pixel replaces the earlier entry, just as it overdraws on screen.
    stars[{x, y}] = static_cast<int>(std::floor(r1 * 15.0)) + 1;
  }
  int checked = 0;
  for (const auto& [at, colour] : stars) {
    const auto [x, y] = at;
    // Grid pixels, and rows outside 33 to 335, are skipped because the grid and the text rows draw
    // over them.
    if (on_grid(x, y) || y < 33 || y > 335) continue;
    EXPECT_EQ(first.pixel(x, y), colour) << x << "," << y;
    ++checked;
  }
  // Keeps a filter that skips nearly every star from passing trivially.
  EXPECT_GT(checked, 300);
  // Where the old box was, any pixel without a star or a grid line must now be colour 0.
  for (int y = 200; y <= 210; ++y)
    for (int x = 300; x <= 310; ++x)
      if (!stars.count({x, y}) && !on_grid(x, y)) {
        EXPECT_EQ(first.pixel(x, y), 0) << x << "," << y;
      }

  // Border and grid in blue.
  EXPECT_TRUE(first.pixel(167, 100) == 1 || stars.count({167, 100}) > 0);
  EXPECT_EQ(first.pixel(188, 100), 1);
  EXPECT_EQ(first.pixel(400, 309), 1);
}

}  // namespace
}  // namespace fleet
