// The harvest screen: what it shows, the choice of cruisers and resource,
// the fuel line and danger bar, its exits, and the view of the system.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fleet/fleet.hpp"
#include "harvest_support.hpp"
#include "voyage/voyage.hpp"

namespace fleet {
namespace {

using testing::HarvestGame;
using testing::repeat_key;
using testing::state_after;

TEST(HarvestScreen, SetUpShowsTheSystemItsResourcesAndLabels) {
  struct Case {
    int gate;
    int colours[4];  // minerals, fuel, food, water
    std::string level;
    float factor;
  };
  // Each case pairs a gate with the colours its resources get. A colour of 15 marks a resource as
  // not offered.
  const Case cases[] = {
      {1, {7, 5, 10, 9}, "Medium", 1.0f},        // code 8
      {2, {7, 5, 15, 15}, "High", 1.5f},         // code 2
      {6, {7, 5, 10, 15}, "Dead", 0.0f},         // code 6
      {9, {15, 15, 15, 15}, "Medium", 1.0f},     // code 0: nothing to harvest
      {10, {7, 15, 15, 15}, "Very High", 2.0f},  // code 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gate);
    HarvestGame h;
    Game& g = h.game;
    g.voyage.gate = static_cast<int16_t>(c.gate);
    // Stale values for the count, the marker and the gains show that set-up resets them.
    g.voyage.harvest_cruisers = 5;
    g.ui.cursor_row = 3;
    // Set-up clears the four gains but keeps the lost-cruiser count of 7.
    g.gains = GainReport{1, 2, 3, 4, 7};
    ASSERT_EQ(h.run(""), std::nullopt);

    EXPECT_EQ(g.voyage.harvest_cruisers, 0);
    EXPECT_EQ(g.ui.cursor_row, 15.0f);
    EXPECT_EQ(g.yield_factor, c.factor);
    EXPECT_EQ(g.gains.gain_minerals, 0.0f);
    EXPECT_EQ(g.gains.gain_fuel, 0.0f);
    EXPECT_EQ(g.gains.gain_food, 0.0f);
    EXPECT_EQ(g.gains.gain_water, 0.0f);
    EXPECT_EQ(g.gains.lost_cruisers, 7);

    const std::string yield = "Yield: " + c.level;
    // One cell past the name must be blank, so a longer name left from before would show.
    EXPECT_EQ(h.text_at(13, 32, static_cast<int>(yield.size()) + 1), yield + " ");
    EXPECT_EQ(h.fg_at(13, 32), 14);
    const int16_t UiState::*fields[] = {&UiState::harvest_colour_minerals, &UiState::harvest_colour_fuel,
                                        &UiState::harvest_colour_food, &UiState::harvest_colour_water};
    // One glyph for each resource row, from minerals on row 15 to water on row 18.
    const char glyphs[] = {'\x05', '\x0F', '\x15', '\x08'};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(g.ui.*fields[i], c.colours[i]) << i;
      EXPECT_EQ(h.text_at(15 + i, 32, 1), std::string(1, glyphs[i])) << i;
      EXPECT_EQ(h.fg_at(15 + i, 32), c.colours[i]) << i;
    }
  }

  // A default game checks the fixed labels and the first drawing of the key loop.
  HarvestGame h;
  ASSERT_EQ(h.run(""), std::nullopt);
  struct Label {
    int row, column, colour;
    std::string text;
  };
  const Label labels[] = {
      {19, 32, 3, "Menu"},
      {20, 28, 3, "(Only one resource at a time!)"},
      {15, 47, 3, "Cruisers:"},
      {5, 35, 3, "(Not to scale)"},
      {7, 38, 4, "Dangers:"},
      {24, 31, 10, "Select available resource  "},
      {25, 31, 10, "and cruisers to harvest it."},
      {26, 31, 10, "More ships can gather more,"},
      {27, 31, 10, "but risk being destroyed.  "},
      // The first pass of the key loop.
      {15, 30, 5, "\x10"},
      {15, 56, 3, " 0 "},
      {16, 47, 5, "Fuel: 0    "},
      {17, 48, 0, "(Fuel Low)"},
  };
  for (const auto& l : labels) {
    EXPECT_EQ(h.text_at(l.row, l.column, static_cast<int>(l.text.size())), l.text);
    EXPECT_EQ(h.fg_at(l.row, l.column), l.colour) << l.text;
  }
  // Colour 9 frames the danger bar; the bar itself starts one pixel inside at 364.
  EXPECT_EQ(h.pixel(363, 100), 9) << "the danger box";
  EXPECT_EQ(h.pixel(464, 107), 9);
}

TEST(HarvestScreen, LevelOutsideTheSixKeepsTheLastFactor) {
  // Only the six exact names set a factor, so a lower-case or padded name keeps the earlier 0.75.
  // The name is still shown as stored.
  for (const std::string level : {"medium", "High "}) {
    HarvestGame h;
    h.game.systems.system_yield[1] = level;
    h.game.yield_factor = 0.75f;
    ASSERT_EQ(h.run(""), std::nullopt);
    EXPECT_EQ(h.game.yield_factor, 0.75f) << level;
    EXPECT_EQ(h.text_at(13, 32, 7 + static_cast<int>(level.size())), "Yield: " + level);
  }
}

TEST(HarvestScreen, TheAmbushTakesOverBeforeAnythingIsShown) {
  HarvestGame h;
  Game& g = h.game;
  // A threat of 21 sends the game to the ambush at once: the count is not reset and the yield line
  // stays blank.
  g.voyage.enemy_approach = 21;
  g.voyage.harvest_cruisers = 4;
  EXPECT_EQ(h.run(""), Scene::EnemyAmbush);
  EXPECT_EQ(g.voyage.harvest_cruisers, 4);
  EXPECT_EQ(h.text_at(13, 32, 6), std::string(6, ' '));
}

TEST(HarvestScreen, LeftAndRightChooseTheCruisers) {
  struct Case {
    int gate;
    int16_t cruisers;
    std::string script;
    int16_t chosen;
  };
  // Each right adds one cruiser and each left removes one, never below 0 and never above the
  // fleet's size. In a Dead system no cruiser can be chosen at all.
  const Case cases[] = {
      {1, 12, "right right right", 3}, {1, 12, "right right left", 1}, {1, 12, "left", 0},
      {1, 2, "right right right", 2},  // no more than the fleet has
      {6, 12, "right right", 0},       // a "Dead" system yields nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    HarvestGame h;
    h.game.voyage.gate = static_cast<int16_t>(c.gate);
    h.game.counts.cruisers = c.cruisers;
    ASSERT_EQ(h.run(c.script), std::nullopt);
    EXPECT_EQ(h.game.voyage.harvest_cruisers, c.chosen);
    EXPECT_EQ(h.text_at(15, 56, 3), format_integer(c.chosen) + " ");
  }
}

TEST(HarvestScreen, FuelLineShowsTheNeedCutButTestsItWhole) {
  struct Case {
    int16_t cruisers;
    float fuel;
    std::string shown;
    int low_colour;
    bool goes;
  };
  // The shown need is truncated: 5 x 0.35 = 1.75 shows as 1. The colour is 4 while fuel is below
  // the need and 0 otherwise. For 20 cruisers the need is 20 x 0.35 in double, a hair under 7, so
  // 7.0 goes and 6.99 does not.
  const Case cases[] = {
      {5, 1.5f, "Fuel: 1    ", 4, false},
      {5, 1.75f, "Fuel: 1    ", 0, true},
      // The need is the double product of the single 0.35: a hair below 7.
      {20, 7.0f, "Fuel: 6    ", 0, true},
      {20, 6.99f, "Fuel: 6    ", 4, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cruisers);
    SCOPED_TRACE(c.fuel);
    HarvestGame h;
    Game& g = h.game;
    // Twenty cruisers, so up to 20 rights each take effect.
    g.counts.cruisers = 20;
    g.stats.fuel = c.fuel;
    const std::string choose = repeat_key("right", c.cruisers);
    ASSERT_EQ(h.run(choose), std::nullopt);
    EXPECT_EQ(h.text_at(16, 47, 11), c.shown);
    EXPECT_EQ(h.text_at(17, 48, 10), "(Fuel Low)");
    EXPECT_EQ(h.fg_at(17, 48), c.low_colour);

    // Fuel harvest: the confirm goes on only with the fuel for every cruiser.
    HarvestGame again;
    again.game.counts.cruisers = 20;
    again.game.stats.fuel = c.fuel;
    // down selects the fuel row, then the first enter confirms and the second closes the results
    // box.
    const auto next = again.run("down " + choose + "enter enter");
    EXPECT_EQ(next == Scene::AdvanceTurn, c.goes);
    if (!c.goes) {
      // A refused confirm burns no fuel.
      EXPECT_EQ(again.game.stats.fuel, c.fuel);
    }
  }
}

// 69.7 pixels from x 364 ends the bar at 433. Up to two cruisers the bar stays black, colour 0,
// while its frame at 363 keeps colour 9.
TEST(HarvestScreen, DangerBarShowsFromThreeCruisers) {
  // The home system's danger: (9 planets + colour 14) / 3.3 x 10, 69.7 pixels.
  for (int cruisers = 0; cruisers <= 4; ++cruisers) {
    HarvestGame h;
    ASSERT_EQ(h.run(repeat_key("right", cruisers)), std::nullopt);
    const int colour = cruisers > 2 ? 4 : 0;
    EXPECT_EQ(h.pixel(364, 101), colour) << cruisers;
    EXPECT_EQ(h.pixel(433, 106), colour) << cruisers;
    EXPECT_EQ(h.pixel(363, 103), 9) << cruisers;
  }
}

TEST(HarvestScreen, MarkerMovesOneRowAndWraps) {
  struct Case {
    std::string script;
    int row;
  };
  // The marker covers rows 15 to 19: up from 15 wraps to 19, and five downs come back round to 15.
  const Case cases[] = {
      {"up", 19}, {"up down", 15}, {"down", 16}, {repeat_key("down", 4), 19}, {repeat_key("down", 5), 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    HarvestGame h;
    ASSERT_EQ(h.run(c.script), std::nullopt);
    EXPECT_EQ(h.game.ui.cursor_row, static_cast<float>(c.row));
    EXPECT_EQ(h.text_at(c.row, 30, 1), "\x10");
    EXPECT_EQ(h.fg_at(c.row, 30), 5);
    // Every other row's marker cell is blank, so the old marker has been erased.
    for (int row = 15; row <= 19; ++row) {
      if (row != c.row) {
        EXPECT_EQ(h.text_at(row, 30, 1), " ") << row;
      }
    }
  }
}

// Confirming a row that yields nothing leaves the screen, the state, the
// generator and the sounds exactly as without the confirm.
TEST(HarvestScreen, ConfirmWithoutAHarvestDoesNothing) {
  struct Case {
    int gate;
    std::string before;
  };
  // Every case but the last is a confirm that must be refused. The last, gate 1 with cruisers on
  // water, does harvest and shows that the comparison can detect a change.
  const Case cases[] = {
      {1, ""},                            // no cruisers on minerals
      {9, "right right"},                 // code 0: minerals not offered
      {2, "down down right"},             // food not offered
      {1, "down down down right right"},  // water with cruisers: a harvest, for contrast
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    HarvestGame with, without;
    for (HarvestGame* h : {&with, &without}) h->game.voyage.gate = static_cast<int16_t>(c.gate);
    // The baseline ends on tab where the other run ends on space, so any difference between them
    // comes only from the confirm.
    without.run(c.before + " tab");
    const auto next = with.run(c.before + " space");
    if (c.gate == 1 && !c.before.empty()) {
      EXPECT_NE(with.game.stats.water, without.game.stats.water) << "the control case harvests";
      continue;
    }
    EXPECT_EQ(next, std::nullopt);
    EXPECT_EQ(with.game.ui.confirm_count, 0.0f);
    EXPECT_EQ(with.platform.page().index, without.platform.page().index);
    // All 30 text rows must match, not just the marker area.
    for (int row = 1; row <= 30; ++row) EXPECT_EQ(with.row(row), without.row(row)) << row;
    EXPECT_EQ(with.platform.random().state, without.platform.random().state);
    EXPECT_EQ(with.sound_log(), without.sound_log());
    EXPECT_EQ(with.game.stats.fuel, without.game.stats.fuel);
    EXPECT_EQ(with.game.stats.minerals, without.game.stats.minerals);
  }
}

TEST(HarvestScreen, MenuLeavesForTheTurnWithTheThreatsMusic) {
  struct Case {
    int16_t threat;
    std::string music;
  };
  for (const Case& c : {Case{14, "data\\m_space.ogg"}, Case{15, "data\\m_danger.ogg"}}) {
    SCOPED_TRACE(c.threat);
    HarvestGame h;
    Game& g = h.game;
    g.voyage.enemy_approach = c.threat;
    // The two rights choose cruisers, then up wraps from row 15 to the Menu row at 19.
    EXPECT_EQ(h.run("right right up enter"), Scene::AdvanceTurn);
    // Leaving sets the marker to 6 and clears the chosen count, so nothing is harvested.
    EXPECT_EQ(g.ui.cursor_row, 6.0f);
    EXPECT_EQ(g.voyage.harvest_cruisers, 0);
    EXPECT_EQ(g.voyage.from_menu_exit, 1.0f);
    EXPECT_EQ(g.ui.confirm_count, 0.0f);
    // All five tracks are stopped. A threat of 15 or more then loops the danger music, and 14
    // loops the space music.
    const std::vector<std::string> expected = {"stop data\\m_battle.ogg", "stop data\\m_danger.ogg",
                                               "stop data\\m_hyper.ogg",  "stop data\\m_orbit.ogg",
                                               "stop data\\m_space.ogg",  "loop " + c.music};
    EXPECT_EQ(h.sound_log(), expected);
  }
}

TEST(HarvestScreen, EscEndsTheProgram) {
  HarvestGame h;
  // esc raises ProgramEnded before the enter is reached.
  EXPECT_THROW(h.run("right esc enter"), ProgramEnded);
}

// ---- the view of the system, drawn on a clean page ----

TEST(SystemView, HomeSystemStarPlanetsAndRing) {
  HarvestGame h;
  Game& g = h.game;
  // The state is taken so that the specks' draws can be counted afterwards.
  const uint32_t before = h.platform.random().state;
  system_view(g);

  // The star: the right half of a tall ellipse, closed on the left by its
  // line, filled with its colour (14) and nothing outside it.
  EXPECT_EQ(h.pixel(168, 10), 15);
  EXPECT_EQ(h.pixel(168, 310), 15);
  EXPECT_EQ(h.pixel(198, 160), 15);
  EXPECT_EQ(h.pixel(175, 160), 14);
  EXPECT_EQ(h.pixel(169, 300), 14);
  // Scans the whole 640 x 480 page for colour 14 outside the star's box.
  int outside = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (h.pixel(x, y) == 14 && (x <= 168 || x >= 198 || y <= 10 || y >= 310)) ++outside;
  EXPECT_EQ(outside, 0);

  // Nine planets at 220, 250, ..., 460; planet 1 (radius 3) has no specks.
  EXPECT_EQ(h.pixel(220, 150), 8);
  EXPECT_EQ(h.pixel(220, 147), 15);
  EXPECT_EQ(h.pixel(460, 148), 15) << "planet 9, radius 2";
  // Planet 6 at 370, radius 11, ringed because planet 4 is of colour 4.
  EXPECT_EQ(h.pixel(387, 134), 15);
  EXPECT_EQ(h.pixel(388, 134), 15);
  EXPECT_EQ(h.pixel(351, 170), 15);
  EXPECT_EQ(h.pixel(352, 170), 15);
  // Five specks of three fractions on each of the seven planets above radius 3.
  EXPECT_EQ(h.platform.random().state, state_after(before, 7 * 5 * 3));
}

TEST(SystemView, PlanetsStandByTheirCount) {
  struct Case {
    int gate;
    int first_x, step;
  };
  // Planet positions depend on the planet count: 9 planets at gate 1 start at 220, 10 at gate 10
  // start at 217, and 3 at gate 2 start at 238.
  for (const Case& c : {Case{1, 220, 30}, Case{10, 217, 27}, Case{2, 238, 48}}) {
    SCOPED_TRACE(c.gate);
    HarvestGame h;
    Game& g = h.game;
    g.voyage.gate = static_cast<int16_t>(c.gate);
    // Every planet gets radius 3 so none has specks, and its own index as colour so each circle
    // can be identified.
    for (int i = 1; i <= 10; ++i) {
      g.planets.planet_radius[i] = 3;
      g.planets.planet_colour[i] = static_cast<int16_t>(i);
    }
    const uint32_t before = h.platform.random().state;
    system_view(g);
    const int n = g.systems.system_planets[c.gate];
    for (int i = 1; i <= n; ++i) {
      const int x = c.first_x + (i - 1) * c.step;
      EXPECT_EQ(h.pixel(x, 150), i) << i;
      // The outline is 3 pixels right of the centre, in colour 15.
      EXPECT_EQ(h.pixel(x + 3, 150), 15) << i;
    }
    // No planet is above radius 3, so no fraction is drawn.
    EXPECT_EQ(h.platform.random().state, before) << "no specks on small planets";
  }
}

TEST(SystemView, PlanetSixIsRingedByItsSizeAndPlanetFoursColour) {
  struct Case {
    int16_t radius6, colour4;
    bool ringed;
  };
  // In these cases planet 4's colour 5 or planet 6's radius 9 each remove the ring, while radius
  // 10 or 13 with colours 1 to 4 keep it.
  const Case cases[] = {{10, 4, true}, {10, 1, true}, {13, 2, true}, {9, 4, false}, {10, 5, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radius6);
    SCOPED_TRACE(c.colour4);
    HarvestGame h;
    Game& g = h.game;
    g.voyage.gate = 10;  // ten planets: planet 6 at 352
    for (int i = 1; i <= 10; ++i) {
      // Radius 2 everywhere keeps the other planets small and without specks, so only planet 6 can
      // carry a ring.
      g.planets.planet_radius[i] = 2;
      g.planets.planet_colour[i] = 6;
    }
    g.planets.planet_radius[6] = c.radius6;
    g.planets.planet_colour[4] = c.colour4;
    system_view(g);
    EXPECT_EQ(h.pixel(369, 134) == 15, c.ringed);
    EXPECT_EQ(h.pixel(370, 134) == 15, c.ringed);
    EXPECT_EQ(h.pixel(333, 170) == 15, c.ringed);
  }
}

}  // namespace
}  // namespace fleet
