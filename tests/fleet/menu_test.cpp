// The command menu: entry colours, the marker, the dispatch, "Tax the Fleet"
// and "Scrap One Cruiser".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "fleet/fleet.hpp"
#include "test_support.hpp"

namespace fleet {
namespace {

using testing::HeadlessGame;

// Palette indices that fg_at reports for a menu label: white for a normal entry, red once the
// threat is high enough, grey for an entry that cannot be chosen.
constexpr int kWhite = 15, kRed = 4, kGrey = 8;

// A new game on the command screen, sounds open, logs empty.
struct CommandScreen : HeadlessGame {
  // Sounds are opened before start_play so its music calls get real handles. The log is cleared
  // last, so count_sounds and the empty-log checks see only what later menu passes did.
  CommandScreen() {
    open_sounds(game);
    set_initial_state(game);
    start_play(game);
    backend.sounds().clear_log();
  }

  // Runs menu passes with these keys until the game asks for a key and none
  // is left. Returns the screen the menu handed over to, if it did.
  std::optional<Scene> run(std::string_view keys) {
    // An empty string gives an empty script, so the pass draws the menu and stops at its first key
    // request.
    backend.set_script(parse_key_script(keys));
    // After one key request finds no key left, ScriptFinished ends the run and becomes nullopt. A
    // returned Scene means the menu handed control to another screen before the keys ran out.
    backend.set_stop_after_idle_asks(1);
    try {
      return main_loop(game);
    } catch (const ScriptFinished&) {
      return std::nullopt;
    }
  }

  int count_sounds(std::string_view operation, std::string_view file) {
    const auto& log = backend.sounds().log();
    // Both the operation and the file name must match, e.g. ("stop", "data\\m_title.ogg"). The log
    // holds only events since the constructor's clear_log.
    return int(std::count_if(log.begin(), log.end(), [&](const SoundEvent& e) {
      return e.operation == operation && e.name == file;
    }));
  }
};

// One menu entry: its screen row and the label expected at column 25.
struct Entry {
  int row;
  const char* text;
};
// The eight entries in screen order, two rows apart from row 4 to row 18. FollowTheThreat indexes
// its colour lists by position in this array.
constexpr Entry kEntries[] = {{4, "Assign Crew"},    {6, "Mine Star System"},   {8, "Hunt Nearby Zeth-Ul"},
                              {10, "Tax the Fleet"}, {12, "Scrap One Cruiser"}, {14, "Jump to New System"},
                              {16, "Wait..."},       {18, "Save & Quit"}};

TEST(MenuColours, FollowTheThreat) {
  struct Case {
    int16_t threat;
    int colours[8];  // rows 4, 6, ..., 18
  };
  // Each case steps the threat past a boundary. At 9 Tax turns red, 15 adds Mine, 17 adds Hunt,
  // and 19 adds Assign, Scrap and Wait. Jump and Save stay white in every case.
  const Case cases[] = {
      {8, {kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite}},
      {9, {kWhite, kWhite, kWhite, kRed, kWhite, kWhite, kWhite, kWhite}},
      {15, {kWhite, kRed, kWhite, kRed, kWhite, kWhite, kWhite, kWhite}},
      {17, {kWhite, kRed, kRed, kRed, kWhite, kWhite, kWhite, kWhite}},
      {19, {kRed, kRed, kRed, kRed, kRed, kWhite, kRed, kWhite}},
  };
  for (const Case& c : cases) {
    // A fresh screen per case, so one threat's drawing cannot leave colours behind for the next.
    CommandScreen s;
    s.game.voyage.enemy_approach = c.threat;
    s.run("");
    for (int i = 0; i < 8; ++i) {
      // The label text must be in place as well as its colour, so a wrongly placed entry fails
      // here rather than passing on colour alone.
      EXPECT_EQ(s.text_at(kEntries[i].row, 25, int(std::string(kEntries[i].text).size())), kEntries[i].text);
      EXPECT_EQ(s.fg_at(kEntries[i].row, 25), c.colours[i]) << kEntries[i].text << " at threat " << c.threat;
    }
  }
}

// One entry, a setup that should either grey it or, at a boundary, leave it white, and whether
// choosing it must change nothing.
struct GreyCase {
  const char* what;
  int row;
  void (*setup)(Game&);
  int colour;
  bool grey;
};

TEST(MenuColours, GreyEntriesDoNothingWhenChosen) {
  // Boundary pairs: 999 people greys Tax but 1000 does not, and 3.99 fuel greys Jump but 4 does
  // not.
  const GreyCase cases[] = {
      {"mine, no cruisers", 6, [](Game& g) { g.counts.cruisers = 0; }, kGrey, true},
      {"hunt, no cruisers", 8, [](Game& g) { g.counts.cruisers = 0; }, kGrey, true},
      {"scrap, no cruisers", 12, [](Game& g) { g.counts.cruisers = 0; }, kGrey, true},
      {"hunt, enemy in contact", 8, [](Game& g) { g.voyage.enemy_cruisers = 1; }, kGrey, true},
      {"tax, 999 people", 10, [](Game& g) { g.counts.population = 999; }, kGrey, true},
      {"tax, 1000 people", 10, [](Game& g) { g.counts.population = 1000; }, kWhite, false},
      {"jump, 3.99 fuel", 14, [](Game& g) { g.stats.fuel = 3.99f; }, kGrey, true},
      {"jump, 4 fuel", 14, [](Game& g) { g.stats.fuel = 4; }, kWhite, false},
  };
  for (const GreyCase& c : cases) {
    CommandScreen s;
    Game& g = s.game;
    // Threat 0 keeps every entry out of the red range (all are white at threat 8), so only the
    // setup decides grey or white.
    g.voyage.enemy_approach = 0;
    c.setup(g);
    g.ui.cursor_row = float(c.row);
    // Snapshots are taken after setup and before the key, so a grey entry must leave each of them
    // exactly as it was.
    const FleetStats stats = g.stats;
    const int16_t population = g.counts.population;
    const int16_t cruisers = g.counts.cruisers;

    // Enter chooses the entry under the marker, which sits on the case's row.
    const std::optional<Scene> next = s.run("enter");
    EXPECT_EQ(s.fg_at(c.row, 25), c.colour) << c.what;
    // A grey entry returns no scene, moves no value, keeps the marker on its row and plays no
    // sound. A white one hands over to its own screen.
    if (c.grey) {
      EXPECT_EQ(next, std::nullopt) << c.what;
      EXPECT_EQ(g.counts.population, population) << c.what;
      EXPECT_EQ(g.counts.cruisers, cruisers) << c.what;
      EXPECT_EQ(g.stats.morale, stats.morale) << c.what;
      EXPECT_EQ(g.stats.fuel, stats.fuel) << c.what;
      EXPECT_EQ(g.ui.cursor_row, float(c.row)) << c.what;
      EXPECT_TRUE(s.backend.sounds().log().empty()) << c.what;
    } else {
      EXPECT_NE(next, std::nullopt) << c.what;
    }
  }
}

TEST(MenuMarker, MovesTwoRowsAndWrapsBothWays) {
  struct Case {
    float from;
    const char* key;
    float to;
  };
  // Up and down move two rows; 4 up wraps to 18 and 18 down wraps to 4.
  const Case cases[] = {{4, "down", 6}, {10, "up", 8}, {4, "up", 18}, {18, "down", 4}};
  for (const Case& c : cases) {
    CommandScreen s;
    s.game.ui.cursor_row = c.from;
    // The first pass draws the marker on the start row, so the second pass can be checked for
    // erasing it there.
    s.run("");
    s.run(c.key);
    EXPECT_EQ(s.game.ui.cursor_row, c.to) << c.from << " " << c.key;
    // The step counter is back at 0 once the move has finished.
    EXPECT_EQ(s.game.ui.menu_step, 0.0f);
    const int from = int(c.from), to = int(c.to);
    EXPECT_EQ(s.text_at(to, 46, 1), "\x11");
    // Column 46 holds the marker: colour 5 on the new row and 0 where it was erased. Colour 10 at
    // row 24 is the help text.
    EXPECT_EQ(s.fg_at(to, 46), 5) << "marker on the new row";
    EXPECT_EQ(s.fg_at(from, 46), 0) << "erased on the old row";
    EXPECT_EQ(s.fg_at(24, 31), 10) << "help text shown";
  }
}

TEST(MenuKeys, EscEndsTheProgramAndOtherKeysDoNothing) {
  CommandScreen s;
  s.game.ui.cursor_row = 16;
  // Left, right, tab and a letter neither move the marker nor leave the menu, so the run ends with
  // the script.
  EXPECT_EQ(s.run("left right tab \"x\""), std::nullopt);
  EXPECT_EQ(s.game.ui.cursor_row, 16.0f);
  // Esc ends the program by throwing ProgramEnded out of main_loop.
  EXPECT_THROW(s.run("esc enter"), ProgramEnded);
}

TEST(MenuDispatch, WaitJumpAndMineLeaveTheMenu) {
  {
    CommandScreen s;
    s.game.ui.cursor_row = 16;
    const FleetStats before = s.game.stats;
    // Space also chooses an entry. Wait hands over AdvanceTurn without applying the turn, so food
    // is still unchanged here.
    EXPECT_EQ(s.run("space"), Scene::AdvanceTurn);
    EXPECT_EQ(s.game.stats.food, before.food) << "the turn itself runs elsewhere";
    // The confirm counter stays at 0 after Wait.
    EXPECT_EQ(s.game.ui.confirm_count, 0.0f);
  }
  {
    CommandScreen s;
    s.game.ui.cursor_row = 14;
    // Jump hands over with the marker reset to row 7. It stops the title and credits music once
    // each and last loops the hyperspace track.
    EXPECT_EQ(s.run("enter"), Scene::JumpMenu);
    EXPECT_EQ(s.game.ui.cursor_row, 7.0f);
    EXPECT_EQ(s.count_sounds("stop", "data\\m_title.ogg"), 1);
    EXPECT_EQ(s.count_sounds("stop", "data\\m_credits.ogg"), 1);
    ASSERT_FALSE(s.backend.sounds().log().empty());
    EXPECT_EQ(s.backend.sounds().log().back().operation, "loop");
    EXPECT_EQ(s.backend.sounds().log().back().name, "data\\m_hyper.ogg");
  }
  {
    CommandScreen s;
    s.game.ui.cursor_row = 6;
    // Mine stops the same two tracks, but its last sound is the orbit loop.
    EXPECT_EQ(s.run("enter"), Scene::Harvest);
    EXPECT_EQ(s.count_sounds("stop", "data\\m_title.ogg"), 1);
    EXPECT_EQ(s.count_sounds("stop", "data\\m_credits.ogg"), 1);
    ASSERT_FALSE(s.backend.sounds().log().empty());
    EXPECT_EQ(s.backend.sounds().log().back().operation, "loop");
    EXPECT_EQ(s.backend.sounds().log().back().name, "data\\m_orbit.ogg");
  }
}

// The commands that open a screen of their own hand over to it.
TEST(MenuDispatch, CommandsThatOpenTheirScreens) {
  struct Case {
    int row;
    Scene scene;
  };
  // Assign, Hunt and Save each return their own scene. Assign also resets the marker to row 5, and
  // a hunt at the new game's gate 1 puts 75 enemy cruisers in contact.
  for (const Case& c : {Case{4, Scene::Roster}, Case{8, Scene::AttackScreen}, Case{18, Scene::SaveAndQuit}}) {
    CommandScreen s;
    Game& g = s.game;
    g.ui.cursor_row = float(c.row);
    const std::optional<Scene> next = s.run("enter");
    EXPECT_EQ(next, c.scene) << scene_name(c.scene);
    if (c.scene == Scene::Roster) {
      EXPECT_EQ(g.ui.cursor_row, 5.0f);
    }
    if (c.scene == Scene::AttackScreen) {
      EXPECT_EQ(g.voyage.enemy_cruisers, 75) << "a hunt at gate 1";
    }
  }
}

// Calls tax_command directly on a new game and predicts its five draws from a copy of the
// generator taken beforehand. Each expected value is built in double and rounded once to float, so
// every EXPECT_EQ demands an exact match.
TEST(MenuTax, UsesOneFreshDrawPerStepInOrder) {
  HeadlessGame hg;
  Game& g = hg.game;
  set_initial_state(g);
  Random24 copy = hg.platform.random();
  double r[5];
  // The draws come in order: r[0] for food, r[1] water, r[2] fuel, r[3] minerals, r[4] population.
  for (double& x : r) x = copy.next();
  const double population = g.counts.population;

  tax_command(g);

  // Numbers are the new-game values. Food gains 5, population/900 and a draw from 1 to 10.
  EXPECT_EQ(g.stats.food, float(49.0 + 5.0 + population / 900.0 + (std::floor(r[0] * 10.0) + 1.0)));
  // Water's draw adds 1 or 2, fuel's 1 to 4 and minerals' 1 or 2, on top of fixed shares of the
  // new-game stats.
  EXPECT_EQ(g.stats.water, float(53.0 + 6.0 + 82.0 * 0.1 + 69.0 * 0.05 + std::floor(r[1] * 2.0) + 1.0));
  EXPECT_EQ(g.stats.fuel, float(44.0 + 3.0 + 5.0 * 0.05 + 12.0 * 0.1 + std::floor(r[2] * 4.0) + 1.0));
  EXPECT_EQ(g.stats.minerals, float(76.0 + 12.0 + 82.0 * 0.1 + 12.0 * 0.5 + std::floor(r[3] * 2.0) + 1.0));
  // Population loses 5 plus floor(r*(150-biohealth))+2. With biohealth 69 that is 81 steps, so the
  // loss is 7 to 87.
  EXPECT_EQ(g.counts.population, int16_t(population - 5.0 - (std::floor(r[4] * (150.0 - 69.0)) + 2.0)));
  // The condition and biohealth changes come after the steps that read them.
  EXPECT_EQ(g.stats.fleet_condition, float(82.0 - (100.0 - 78.0) * 0.5));
  // Condition fell by half of 100 minus law read before law's own cut: 82 - 22*0.5 = 71. Law,
  // morale and skills then drop to 70%, biohealth to 80% and science to 60%.
  EXPECT_EQ(g.stats.law_order, float(78.0 * 0.7));
  EXPECT_EQ(g.stats.morale, float(35.0 * 0.7));
  EXPECT_EQ(g.stats.biohealth, float(69.0 * 0.8));
  EXPECT_EQ(g.stats.skills, float(6.0 * 0.7));
  EXPECT_EQ(g.stats.science, float(5.0 * 0.6));
  // Cruiser progress halves from the new-game 28 to 14.
  EXPECT_EQ(g.counts.cruiser_progress, 14.0f);
  EXPECT_EQ(g.voyage.enemy_approach, 28) << "not clamped until the turn's refresh";
  // Equal states mean tax_command drew exactly five times.
  EXPECT_EQ(hg.platform.random().state, copy.state) << "five draws";
}

// At 30, law, morale and biohealth keep their value instead of being multiplied down.
TEST(MenuTax, LowValuesAreNotCut) {
  HeadlessGame hg;
  Game& g = hg.game;
  set_initial_state(g);
  g.stats.law_order = 30;
  g.stats.morale = 30;
  g.stats.biohealth = 30;
  tax_command(g);
  EXPECT_EQ(g.stats.law_order, 30.0f);
  EXPECT_EQ(g.stats.morale, 30.0f);
  EXPECT_EQ(g.stats.biohealth, 30.0f);
}

TEST(MenuTax, PopulationLossDependsOnBiohealth) {
  struct Case {
    float biohealth;
    int least, most;
  };
  // The loss is 5 + floor(r*(150-biohealth)) + 2: 7 to 56 at biohealth 100, and 7 to 156 at 0. The
  // 6000 taxes share one running generator, so they reach both ends.
  for (const Case& c : {Case{100, 7, 56}, Case{0, 7, 156}}) {
    HeadlessGame hg;
    Game& g = hg.game;
    int least = 1000, most = 0;
    for (int i = 0; i < 6000; ++i) {
      // Each round restores population and stats but not the generator, so each round draws fresh
      // numbers.
      set_initial_state(g);
      g.stats.biohealth = c.biohealth;
      const int before = g.counts.population;
      tax_command(g);
      least = std::min(least, before - g.counts.population);
      most = std::max(most, before - g.counts.population);
    }
    EXPECT_EQ(least, c.least) << "biohealth " << c.biohealth;
    EXPECT_EQ(most, c.most) << "biohealth " << c.biohealth;
  }
}

TEST(MenuTax, IsATurn) {
  CommandScreen s;
  s.game.ui.cursor_row = 10;
  const int16_t population = s.game.counts.population;
  EXPECT_EQ(s.run("enter"), Scene::AdvanceTurn);
  // Through the menu, Tax hands over AdvanceTurn with its changes already made: at least 7 people
  // lost and the threat at 28.
  EXPECT_LE(s.game.counts.population, population - 7);
  EXPECT_EQ(s.game.voyage.enemy_approach, 28);
}

TEST(MenuScrap, ChangesTheFleetWithoutATurn) {
  CommandScreen s;
  Game& g = s.game;
  g.ui.cursor_row = 12;
  // Scrap applies at once and stays on the menu, so the run ends with the script.
  EXPECT_EQ(s.run("enter"), std::nullopt);

  // From the new game: 12 cruisers to 11, morale -3, skills +3, science +2, biohealth -0.5 and law
  // -1.
  EXPECT_EQ(g.counts.cruisers, 11);
  EXPECT_EQ(g.stats.morale, 32.0f);
  EXPECT_EQ(g.stats.skills, 9.0f);
  EXPECT_EQ(g.stats.science, 7.0f);
  EXPECT_EQ(g.stats.biohealth, 68.5f);
  EXPECT_EQ(g.stats.law_order, 77.0f);
  // Fuel gains 1.5 plus the new science 7 divided by 100.
  EXPECT_EQ(g.stats.fuel, float(44.0 + 1.5 + 7.0 / 100.0));
  // Minerals start from 81 and take three steps, each rounded to float. First comes the new
  // morale, skills and science plus 1, over 200. Then the 900 recycling crew over 500, and finally
  // minus 101 less the new law 77, over 100. Each step is scaled by 5.
  float minerals = 81;
  minerals = float(double(minerals) + (32.0 + 9.0 + 7.0 + 1.0) / 200.0 * 5.0);
  minerals = float(double(minerals) + 900.0 / 500.0 * 5.0);
  minerals = float(double(minerals) - (101.0 - 77.0) / 100.0 * 5.0);
  EXPECT_EQ(g.stats.minerals, minerals);
  EXPECT_EQ(g.stats.water, float(53.0 + 1.35));
  // Scrap raises the threat by 2, from 18 to 20, and plays the attack sound once.
  EXPECT_EQ(g.voyage.enemy_approach, 20);
  EXPECT_EQ(s.count_sounds("play", "data\\attack_h1.ogg"), 1);

  struct Marker {
    int row, column;
    const char* text;
  };
  // Scrap's change markers on the report rows, all drawn in colour 4, with row 2 blanked.
  const Marker markers[] = {{2, 17, "   "}, {4, 17, "+1"},  {6, 18, "+1"},  {8, 18, " ?"}, {12, 17, "-3"},
                            {14, 17, "-1"}, {16, 17, "+3"}, {18, 17, "-1"}, {20, 17, "+2"}};
  for (const Marker& m : markers) {
    EXPECT_EQ(s.text_at(m.row, m.column, int(std::string(m.text).size())), m.text) << "row " << m.row;
    EXPECT_EQ(s.fg_at(m.row, m.column), 4) << "row " << m.row;
  }
  // Row 23 shows the new cruiser count and row 27 the crew aboard.
  EXPECT_EQ(s.text_at(23, 13, 4), " 11 ");
  EXPECT_EQ(s.text_at(27, 21, 4), " 198");
}

TEST(MenuScrap, StartsTheDangerLoopOnce) {
  CommandScreen s;
  Game& g = s.game;
  // Each scrap adds 2 to the threat. Going from 13 to 15 starts the danger loop and sets
  // danger_music_on, and the second scrap, 15 to 17, does not loop it again.
  g.voyage.enemy_approach = 13;
  g.ui.cursor_row = 12;
  s.run("enter");
  EXPECT_EQ(g.voyage.enemy_approach, 15);
  EXPECT_EQ(g.danger_music_on, 1.0f);
  s.run("enter");
  EXPECT_EQ(g.voyage.enemy_approach, 17);
  EXPECT_EQ(s.count_sounds("loop", "data\\m_danger.ogg"), 1);
  // Starting the danger loop stops the title music, and only once.
  EXPECT_EQ(s.count_sounds("stop", "data\\m_title.ogg"), 1);

  CommandScreen calm;
  // From 12 the threat only reaches 14, so no danger loop starts.
  calm.game.voyage.enemy_approach = 12;
  calm.game.ui.cursor_row = 12;
  calm.run("enter");
  EXPECT_EQ(calm.game.voyage.enemy_approach, 14);
  EXPECT_EQ(calm.count_sounds("loop", "data\\m_danger.ogg"), 0);
}

TEST(MenuScrap, TheLastCruiserLeavesTheIconAreaEmpty) {
  CommandScreen s;
  s.game.counts.cruisers = 1;
  s.game.ui.cursor_row = 12;
  s.run("enter");
  EXPECT_EQ(s.game.counts.cruisers, 0);
  // Text row 27 (from y 416) holds the crew aboard; the icons stand above it.
  const Page& page = s.platform.page();
  // The block from x 10 to 210 and y 370 to 415, where cruiser icons stand, must be all black once
  // none are left. ASSERT_EQ stops at the first lit pixel.
  for (int y = 370; y < 416; ++y) {
    for (int x = 10; x <= 210; ++x) ASSERT_EQ(page.rgb(x, y), 0u) << x << "," << y;
  }
}

}  // namespace
}  // namespace fleet
