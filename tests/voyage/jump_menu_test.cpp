// The jump menu: what it shows, its marker and estimates, and its exits.
#include <gtest/gtest.h>

#include <optional>

#include "fleet/fleet.hpp"
#include "voyage/voyage.hpp"
#include "voyage_support.hpp"

namespace fleet {
namespace {

using testing::VoyageGame;

// Opens the menu and runs it on a key script; nullopt when the menu is still open after
// the script (the run stops at the second ask without a key).
// Both ways into the menu put the marker on the first destination.
std::optional<Scene> run_menu(VoyageGame& h, const std::string& script) {
  // Row 7 is the first destination's row.
  h.game.ui.cursor_row = 7;
  h.keys(script);
  // After two asks for a key with none left, the run throws ScriptFinished, which run_menu reports
  // as nullopt.
  h.backend.set_stop_after_idle_asks(2);
  try {
    return jump_menu(h.game);
  } catch (const ScriptFinished&) {
    return std::nullopt;
  }
}

// Builds a 35-cell box line: the left edge, 20 cells for the destination, a divider, 12 for the
// yield and the right edge.
std::string box_line(char left, char fill, char middle, char right) {
  return std::string(1, left) + std::string(20, fill) + middle + std::string(12, fill) + right;
}

// Raises navigation, science, skills and morale so that the range notice covers nothing, as the
// first test's bottom border shows.
void give_full_range(Game& g) {
  g.crew.job_navigation = 990;
  g.stats.science = 100;
  g.stats.skills = 100;
  g.stats.morale = 100;
}

TEST(JumpMenu, ShowsTheNextFourSystemsInTheirBox) {
  VoyageGame h;
  give_full_range(h.game);
  ASSERT_EQ(run_menu(h, ""), std::nullopt);

  EXPECT_EQ(h.text_at(6, 23, 35), box_line('\xC9', '\xCD', '\xCB', '\xBB'));
  std::string first = box_line('\xBA', ' ', '\xBA', '\xBA');
  // The destination starts one cell inside the box, at column 24, and the level 23 cells in, at
  // column 46.
  first.replace(1, 16, "# 2  Kell, Outer").replace(23, 4, "High");
  EXPECT_EQ(h.text_at(7, 23, 35), first);
  EXPECT_EQ(h.text_at(9, 23, 35), box_line('\xCC', '\xCD', '\xCE', '\xB9'));
  EXPECT_EQ(h.text_at(18, 23, 35), box_line('\xC8', '\xCD', '\xCA', '\xBC'));  // full range: no notice
  EXPECT_EQ(h.fg_at(6, 23), 1);

  struct Line {
    int row;
    std::string destination, level;
  };
  // Destinations lie three rows apart, from row 7 down to row 16.
  const Line lines[] = {
      {7, "# 2  Kell, Outer", "High"},
      {10, "# 3  Tie Point", "Low"},
      {13, "# 4  System 4", "High"},
      {16, "# 5  System 5", "Very High"},
  };
  for (const auto& l : lines) {
    SCOPED_TRACE(l.row);
    EXPECT_EQ(h.text_at(l.row, 24, static_cast<int>(l.destination.size())), l.destination);
    EXPECT_EQ(h.text_at(l.row, 46, static_cast<int>(l.level.size())), l.level);
    EXPECT_EQ(h.fg_at(l.row, 24), 14);
    EXPECT_EQ(h.fg_at(l.row, 46), 14);
  }

  // Resource glyphs: in their colours when offered, black when not.
  struct Glyphs {
    int row;
    int minerals, fuel, food, water;
  };
  // Each row of glyphs lies just below its destination. A resource that is not offered is drawn in
  // colour 0.
  const Glyphs glyphs[] = {
      {8, 7, 5, 0, 0},    // code 2
      {11, 7, 0, 10, 0},  // code 4
      {14, 7, 0, 10, 0},  // code 4
      {17, 7, 5, 0, 9},   // code 5
  };
  for (const auto& gl : glyphs) {
    SCOPED_TRACE(gl.row);
    EXPECT_EQ(h.text_at(gl.row, 46, 7), "\x05 \x0F \x15 \x08");
    EXPECT_EQ(h.fg_at(gl.row, 46), gl.minerals);
    EXPECT_EQ(h.fg_at(gl.row, 48), gl.fuel);
    EXPECT_EQ(h.fg_at(gl.row, 50), gl.food);
    EXPECT_EQ(h.fg_at(gl.row, 52), gl.water);
  }

  // Stars filled in their colour; one small planet circle per planet.
  struct Star {
    int y, colour, planets;
  };
  const Star stars[] = {{122, 4, 3}, {170, 4, 2}, {217, 4, 4}, {265, 5, 5}};
  for (const auto& s : stars) {
    SCOPED_TRACE(s.y);
    EXPECT_EQ(h.pixel(200, s.y), s.colour);
    EXPECT_EQ(h.pixel(203, s.y + 3), s.colour);
    // Planet circles stand 15 pixels apart from x 225, and the place one past the last is not
    // planet colour 6.
    for (int i = 1; i <= s.planets; ++i) EXPECT_EQ(h.pixel(210 + 15 * i, s.y - 2), 6) << i;
    EXPECT_NE(h.pixel(210 + 15 * (s.planets + 1), s.y - 2), 6);
  }

  EXPECT_EQ(h.text_at(19, 48, 9), "Main Menu");
  EXPECT_EQ(h.text_at(4, 25, 7), "Seismic");
  EXPECT_EQ(h.text_at(5, 25, 7), "Danger:");
  EXPECT_EQ(h.text_at(5, 46, 7), "Yields:");
  EXPECT_EQ(h.fg_at(4, 25), 4);
  EXPECT_EQ(h.fg_at(5, 46), 14);
  EXPECT_TRUE(h.backend.error_boxes().empty());
}

TEST(JumpMenu, MarkerAndEstimatesFollowTheArrows) {
  struct Case {
    const char* keys;
    float row;
    std::string rads, hull;
    int colour_rads, colour_hull;
    int danger_end;  // last pixel of the danger bar (colour 4), or -1
  };
  // New-game crew: 200 navigators, science 5, skills 6, 50 on repair, morale 35.
  const Case cases[] = {
      {"", 7, " 4 ", " 13 ", 5, 14, 271},            // system 2: 3 planets, colour 4
      {"down", 10, " 6 ", " 18 ", 5, 14, 268},       // system 3: 2 planets, colour 4
      {"down down", 13, " 8 ", " 23 ", 5, 14, 274},  // system 4: 4 + 4
      {"down down down", 16, " 10 ", " 28 ", 5, 14, 280},
      {"down down down down", 19, " 12 ", " 28 ", 0, 0, -1},  // "Main Menu"
      {"up", 19, " 12 ", " 13 ", 0, 0, -1},
      {"up down", 7, " 4 ", " 13 ", 5, 14, 271},
      {"down down down down down", 7, " 4 ", " 13 ", 5, 14, 271},
      {"\"x\" left right", 7, " 4 ", " 13 ", 5, 14, 271},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    VoyageGame h;
    ASSERT_EQ(run_menu(h, c.keys), std::nullopt);
    const Game& g = h.game;
    EXPECT_EQ(g.ui.cursor_row, c.row);

    const int row = static_cast<int>(c.row);
    // The marker is drawn in colour 5. Any copy left on another row must be in colour 0, which
    // hides it.
    EXPECT_EQ(h.text_at(row, 59, 1), "\x11");
    EXPECT_EQ(h.fg_at(row, 59), 5);
    for (int other : {7, 10, 13, 16, 19}) {
      if (other != row && h.text_at(other, 59, 1) == "\x11") {
        EXPECT_EQ(h.fg_at(other, 59), 0) << other;
      }
    }

    EXPECT_EQ(h.text_at(19, 25, 14 + static_cast<int>(c.rads.size())), "\x0F Rads needed:" + c.rads);
    EXPECT_EQ(h.text_at(20, 25, 11 + static_cast<int>(c.hull.size())), "\x9D Hull dmg:" + c.hull);
    EXPECT_EQ(h.fg_at(19, 25), c.colour_rads);
    EXPECT_EQ(h.fg_at(20, 25), c.colour_hull);

    // x 249 is the bar's frame, in colour 9. The bar starts at 250 and must stop exactly at
    // danger_end.
    EXPECT_EQ(h.pixel(249, 72), 9);
    if (c.danger_end > 0) {
      EXPECT_EQ(h.pixel(250, 72), 4);
      EXPECT_EQ(h.pixel(c.danger_end, 72), 4);
      EXPECT_EQ(h.pixel(c.danger_end + 1, 72), 0);
    } else {
      EXPECT_EQ(h.pixel(250, 72), 0);
      EXPECT_EQ(h.pixel(265, 72), 0);
    }
  }
}

TEST(JumpMenu, HullEstimateIsTruncatedTowardZero) {
  struct Case {
    float repair, morale;
    const char* shown;
  };
  // 10 + 800/116 - 2 = 14.8966, less (repair + 6 + morale)/60.
  const Case cases[] = {
      {50, 35, " 13 "},   // 13.38
      {0, 0, " 14 "},     // 14.80
      {990, 100, "-3 "},  // -3.37: a repair larger than the damage
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    VoyageGame h;
    h.game.crew.job_fleet_repair = c.repair;
    h.game.stats.morale = c.morale;
    ASSERT_EQ(run_menu(h, ""), std::nullopt);
    const std::string shown = c.shown;
    EXPECT_EQ(h.text_at(20, 25, 11 + static_cast<int>(shown.size())), "\x9D Hull dmg:" + shown);
  }
}

TEST(JumpMenu, ConfirmingADestinationJumps) {
  struct Case {
    const char* keys;
    int gate;
  };
  // Rows 7, 10, 13 and 16 jump to the gates 1 to 4 ahead. up up reaches 16 by way of the Main Menu
  // row 19.
  const Case cases[] = {{"enter", 2}, {"down space", 3}, {"down down enter", 4}, {"up up enter", 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    VoyageGame h;
    EXPECT_EQ(run_menu(h, c.keys), Scene::Hyperspace);
    EXPECT_EQ(h.game.voyage.gate, c.gate);
    EXPECT_EQ(h.game.ui.confirm_count, 0.0f);
  }
}

TEST(JumpMenu, MainMenuCostsATurnWithTheMusicOfTheThreat) {
  for (int approach : {14, 15}) {
    SCOPED_TRACE(approach);
    VoyageGame h;
    h.open_music();
    h.game.voyage.enemy_approach = static_cast<int16_t>(approach);
    EXPECT_EQ(run_menu(h, "up enter"), Scene::AdvanceTurn);
    const Game& g = h.game;
    // Leaving by Main Menu sets the marker to 14. It spends no fuel and does not change the gate.
    EXPECT_EQ(g.ui.cursor_row, 14.0f);
    EXPECT_EQ(g.ui.confirm_count, 0.0f);
    EXPECT_EQ(g.voyage.from_menu_exit, 1.0f);
    EXPECT_EQ(g.voyage.gate, 1);
    EXPECT_EQ(g.stats.fuel, 44.0f);
    const std::vector<std::string> expected = {
        "stop data\\m_battle.ogg", "stop data\\m_danger.ogg",
        "stop data\\m_hyper.ogg",  "stop data\\m_orbit.ogg",
        "stop data\\m_space.ogg",  approach > 14 ? "loop data\\m_danger.ogg" : "loop data\\m_space.ogg",
    };
    EXPECT_EQ(h.sound_log(), expected);
  }
}

TEST(JumpMenu, MainMenuOnEntryMakesTheNextThreatStepOneSmaller) {
  VoyageGame h;  // a new game: threat 18, 200 spies
  ASSERT_EQ(run_menu(h, "up enter"), Scene::AdvanceTurn);
  // The idle stop is switched off so that advance_turn is not cut short by the empty script.
  h.backend.set_stop_after_idle_asks(-1);
  advance_turn(h.game);
  EXPECT_EQ(h.game.voyage.enemy_approach, 19);  // 18 - 1 + 2
  // The flag is cleared once advance_turn has used it.
  EXPECT_EQ(h.game.voyage.from_menu_exit, 0.0f);
}

TEST(JumpMenu, EnteredWithTooLittleFuelNoDestinationJumps) {
  VoyageGame h;
  h.game.stats.fuel = 3.9f;  // as after running from a battle
  // Every destination confirmed in turn, then "Main Menu".
  EXPECT_EQ(run_menu(h, "enter down enter down enter down enter down enter"), Scene::AdvanceTurn);
  EXPECT_EQ(h.game.voyage.gate, 1);
  EXPECT_EQ(h.game.stats.fuel, 3.9f);
  // The refused confirms leave the gate, the fuel and the threat as they were.
  EXPECT_EQ(h.game.voyage.enemy_approach, 18);
}

TEST(JumpMenu, WithoutNavigatorsEveryDestinationIsCoveredButChoosable) {
  VoyageGame h;
  h.game.crew.job_navigation = 0;
  ASSERT_EQ(run_menu(h, ""), std::nullopt);
  // With no navigators the gauge sits at 90, which is its full height, running from y 91 to 275.
  EXPECT_EQ(h.game.ui.gauge_y, 90.0f);
  EXPECT_EQ(h.text_at(18, 23, 35), "\xC8\xCD\xCD\xCD\xCD(Assign more navigators)\xCD\xCD\xCD\xCD\xCD\xBC");
  EXPECT_EQ(h.fg_at(18, 23), 3);
  for (int y : {122, 170, 217, 265}) EXPECT_EQ(h.pixel(200, y), 3) << y;
  EXPECT_EQ(h.pixel(172, 91), 3);  // the gauge at full height
  EXPECT_EQ(h.pixel(172, 275), 3);

  // The covered destinations can still be confirmed: three downs reach row 16, which is gate 5.
  EXPECT_EQ(run_menu(h, "down down down enter"), Scene::Hyperspace);
  EXPECT_EQ(h.game.voyage.gate, 5);
}

TEST(JumpMenu, DestinationsBeyondTheCatalogueAreEmptySpace) {
  struct Case {
    int gate;
    int row;
    std::string shown;
  };
  const Case cases[] = {
      {98, 10, "# 100  System 100"},
      {98, 13, "# 101  "},
      {103, 16, "# 107  "},  // past the tables after a battle fled at gate 103
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    VoyageGame h;
    give_full_range(h.game);
    h.game.voyage.gate = static_cast<int16_t>(c.gate);
    std::string keys;
    // Each down moves three rows, one destination.
    for (int r = 7; r < c.row; r += 3) keys += "down ";
    ASSERT_EQ(run_menu(h, keys), std::nullopt);
    std::string compartment = c.shown;
    compartment.resize(20, ' ');
    EXPECT_EQ(h.text_at(c.row, 24, 20), compartment);
    // The destination's number is the gate plus (row - 4) / 3; row 13 at gate 98 gives 101, which
    // lies beyond the catalogue's 100.
    if (c.gate + (c.row - 4) / 3 > 100) {
      EXPECT_EQ(h.text_at(c.row, 45, 12), std::string(12, ' '));
      for (int column : {46, 48, 50, 52}) EXPECT_EQ(h.fg_at(c.row + 1, column), 0) << column;
      // No danger: the bar is a single pixel.
      EXPECT_EQ(h.pixel(250, 72), 4);
      EXPECT_EQ(h.pixel(251, 72), 0);
    }
    EXPECT_TRUE(h.backend.error_boxes().empty());
  }

  VoyageGame h;
  h.game.voyage.gate = 103;
  // From gate 103, up up picks row 16, the destination 4 ahead, 107.
  EXPECT_EQ(run_menu(h, "up up enter"), Scene::Hyperspace);
  EXPECT_EQ(h.game.voyage.gate, 107);
  h.keys("enter");
  // Hyperspace to a gate past the tables must finish without any error box.
  EXPECT_EQ(hyperspace_travel(h.game), Scene::AdvanceTurn);
  EXPECT_TRUE(h.backend.error_boxes().empty());
}

TEST(JumpMenu, ThreatAtItsEndHandsOverToTheAmbushBeforeTheMenu) {
  VoyageGame h;
  h.game.voyage.enemy_approach = 21;
  EXPECT_EQ(run_menu(h, "enter"), Scene::EnemyAmbush);
  // The box's top-left corner was never drawn, because the ambush comes first.
  EXPECT_NE(h.text_at(6, 23, 1), "\xC9");
  EXPECT_EQ(h.game.voyage.gate, 1);
}

TEST(JumpMenu, EscEndsTheProgram) {
  VoyageGame h;
  h.keys("esc");
  h.backend.set_stop_after_idle_asks(2);
  bool ended = false;
  try {
    jump_menu(h.game);
  } catch (const ProgramEnded&) {
    ended = true;
  } catch (const ScriptFinished&) {
    ended = true;  // end_program waiting for its key
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(h.game.voyage.gate, 1);
  // end_program's prompt appears on the last row, 30.
  EXPECT_EQ(h.text_at(30, 1, 25), "Press any key to continue");
}

}  // namespace
}  // namespace fleet
