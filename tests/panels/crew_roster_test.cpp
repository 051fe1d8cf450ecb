// The crew roster: entering it from the command menu, the marker and its
// wrap over the job rows, moving crew ten at a time, the reset and leaving.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fleet/fleet.hpp"
#include "refresh_fixture.hpp"

namespace fleet::testing {
namespace {

std::string blank_cell() { return " "; }

// A fleet with the new-game values and the roster's marker on Recycling.
// `population` sets the free crew: population - 3486 with 12 cruisers and
// the new-game jobs.
struct RosterScreen : HeadlessGame {
  explicit RosterScreen(int16_t population = 6050) {
    set_new_game_values(game, population);
    game.voyage.enemy_approach = 10;
    game.ui.cursor_row = 5;
    recount_free_crew(game);
  }

  // Runs the roster on `keys`: one pass per key, then `idle_passes` whole
  // passes without a key; the run stops at the next ask (after that pass's
  // cursor fix-ups and marker). The scene it hands over to, if it does.
  std::optional<Scene> run(std::string_view keys, int idle_passes = 0) {
    backend.set_script(parse_key_script(keys));
    backend.set_stop_after_idle_asks(idle_passes + 1);
    try {
      return roster_screen(game);
    } catch (const ScriptFinished&) {
      return std::nullopt;
    }
  }

  std::string help_line(int k) const { return text_at(24 + k, 31, 27); }
};

constexpr const char* kRecyclingHelp[4] = {"Assign crew to recycle all ", "waste products. Increases  ",
                                           "all resources to a slight  ", "degree each turn.          "};

// "Assign Crew" erases the menu's marker, puts the roster's cursor on its
// first row and redraws the star map, which may hand over to the ambush.
TEST(CrewRoster, AssignCrewOpensTheRosterOnRecycling) {
  struct Case {
    int16_t threat;
    Scene next;
  };
  for (const Case& c : {Case{10, Scene::Roster}, Case{21, Scene::EnemyAmbush}}) {
    SCOPED_TRACE(c.threat);
    HeadlessGame h;
    Game& g = h.game;
    open_sounds(g);
    set_initial_state(g);
    start_play(g);
    g.voyage.enemy_approach = c.threat;
    g.ui.cursor_row = 4;
    h.backend.set_script(parse_key_script("enter"));
    h.backend.set_stop_after_idle_asks(1);
    Scene next = Scene::Exit;
    ASSERT_NO_THROW(next = main_loop(g));
    EXPECT_EQ(next, c.next);
    EXPECT_EQ(g.ui.cursor_row, 5.0f);
    EXPECT_EQ(h.text_at(4, 46, 1), blank_cell());
    EXPECT_EQ(h.fg_at(4, 46), 0);
  }

  RosterScreen s;
  ASSERT_EQ(s.run("", 1), std::nullopt);
  EXPECT_EQ(s.text_at(5, 79, 1), "\x11");
  EXPECT_EQ(s.fg_at(5, 79), 5);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(s.help_line(k), kRecyclingHelp[k]) << k;
  EXPECT_EQ(s.fg_at(24, 31), 10);
  EXPECT_EQ(s.game.ui.key_roster, "");
}

// Rows 24 and 25 are stepped over and the marker wraps at both ends. In the
// pass of the move the row holds no job, so the help text stays; the next
// pass puts the marker on the job and shows its help.
TEST(CrewRoster, MarkerSkipsTheHeaderAndWraps) {
  struct Case {
    float from;
    const char* key;
    float to;
    const char* old_help;  // first help line of the row left
    const char* new_help;  // first help line of the row reached
    bool help_waits;       // the move passes a row without a job
  };
  const Case cases[] = {
      {23, "down", 26, "Research raises the science", "Ix-Vath sympathisers are a ", true},
      {26, "up", 23, "Ix-Vath sympathisers are a ", "Research raises the science", true},
      {5, "up", 26, "Assign crew to recycle all ", "Ix-Vath sympathisers are a ", true},
      {26, "down", 5, "Ix-Vath sympathisers are a ", "Assign crew to recycle all ", true},
      {5, "down", 7, "Assign crew to recycle all ", "Use water to grow food for ", false},
      {9, "up", 7, "Hundreds of ships carry the", "Use water to grow food for ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.from)) + " " + c.key);
    RosterScreen s;
    s.game.ui.cursor_row = c.from;
    s.run("", 1);
    ASSERT_EQ(s.help_line(0), c.old_help);

    // Stops in the next pass, after its fix-ups and marker.
    s.run(c.key);
    EXPECT_EQ(s.game.ui.cursor_row, c.to);
    EXPECT_EQ(s.help_line(0), c.help_waits ? c.old_help : c.new_help);
    EXPECT_EQ(s.text_at(int(c.to), 79, 1), "\x11");
    EXPECT_EQ(s.fg_at(int(c.to), 79), 5);
    EXPECT_EQ(s.text_at(int(c.from), 79, 1), blank_cell()) << "erased on the old row";

    s.run("", 1);
    EXPECT_EQ(s.help_line(0), c.new_help);
  }
}

TEST(CrewRoster, RightNeedsTenFreeCrew) {
  struct Case {
    int16_t population;
    float recycling;
    const char* free_text;
  };
  const Case cases[] = {
      {3495, 900, "Free: 9 "},  // 9 free: nothing
      {3496, 910, "Free: 0 "},  // 10 free: all of them go
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.population);
    RosterScreen s(c.population);
    s.run("right");
    EXPECT_EQ(s.game.crew.job_recycling, c.recycling);
    EXPECT_EQ(s.game.ui.adjust_step, 0.0f);
    EXPECT_EQ(s.text_at(3, 62, 8), c.free_text);
    EXPECT_EQ(s.text_at(5, 62, 16), "Recycling    " + std::to_string(int(c.recycling)));
  }
}

TEST(CrewRoster, CountsStopAtTheirCapsAndAtZero) {
  struct Case {
    float row;
    float CrewRoster::*job;
    const char* key;
    float from, to;
  };
  const Case cases[] = {
      {5, &CrewRoster::job_recycling, "right", 980, 990},
      {5, &CrewRoster::job_recycling, "right", 990, 990},
      {26, &CrewRoster::job_spies, "right", 980, 990},
      {26, &CrewRoster::job_spies, "right", 990, 990},
      {11, &CrewRoster::job_cruiser_build, "right", 490, 500},
      {11, &CrewRoster::job_cruiser_build, "right", 500, 500},
      {7, &CrewRoster::job_hydroponics, "left", 10, 0},
      {7, &CrewRoster::job_hydroponics, "left", 0, 0},
      {7, &CrewRoster::job_hydroponics, "left left", 20, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.row)) + " " + c.key + " from " + std::to_string(int(c.from)));
    RosterScreen s;
    s.game.ui.cursor_row = c.row;
    s.game.crew.*c.job = c.from;
    recount_free_crew(s.game);
    s.run(c.key);
    EXPECT_EQ(s.game.crew.*c.job, c.to);
    EXPECT_EQ(s.game.ui.adjust_step, 0.0f);
    const std::string count = " " + std::to_string(int(c.to)) + " ";
    EXPECT_EQ(s.text_at(int(c.row), 74, int(count.size())), count);
  }
}

// "r" takes the whole crew off the job and refreshes the side panels; with
// no navigators the gauge beside the map stands at full height at once.
TEST(CrewRoster, LowerCaseRResetsTheJobUnderTheMarker) {
  RosterScreen s;
  Game& g = s.game;
  g.ui.cursor_row = 21;
  s.run("", 1);
  EXPECT_EQ(pixel(s, 173, 100), 0) << "200 navigators: a shorter gauge";

  s.run("\"R\"", 1);
  EXPECT_EQ(g.crew.job_navigation, 200.0f) << "upper case does nothing";

  g.stats.food = 150;  // a refresh clamps it
  s.run("\"r\"");
  EXPECT_EQ(g.crew.job_navigation, 0.0f);
  EXPECT_EQ(g.ui.roster_reset, 0.0f);
  EXPECT_EQ(g.stats.food, 140.0f) << "the status panels were refreshed";
  EXPECT_EQ(g.ui.gauge_y, 90.0f);
  // The black box above the gauge, from 90 to gauge_y - 1, still takes row 90.
  for (int y : {91, 100, 200, 275}) EXPECT_EQ(pixel(s, 173, y), g.ui.ui_colour) << y;
  EXPECT_EQ(s.text_at(21, 62, 15), "Navigation   0 ");
}

TEST(CrewRoster, OtherKeysDoNothingAndEscEndsTheProgram) {
  RosterScreen s;
  const CrewRoster before = s.game.crew;
  EXPECT_EQ(s.run("tab \"x\" backspace", 1), std::nullopt);
  EXPECT_EQ(s.game.ui.cursor_row, 5.0f);
  EXPECT_EQ(s.game.crew.job_recycling, before.job_recycling);
  EXPECT_THROW(s.run("esc enter"), ProgramEnded);
}

// Space and Enter leave for a turn that advances the threat one step less.
TEST(CrewRoster, SpaceOrEnterLeaveForATurn) {
  for (const char* key : {"space", "enter"}) {
    SCOPED_TRACE(key);
    RosterScreen s;
    Game& g = s.game;
    g.ui.cursor_row = 13;
    g.ui.menu_step = 1;
    s.run("", 1);
    ASSERT_EQ(s.text_at(13, 79, 1), "\x11");

    EXPECT_EQ(s.run(key), Scene::AdvanceTurn);
    EXPECT_EQ(s.help_line(0), "Assign crew to different   ");
    EXPECT_EQ(s.help_line(3), "overall performance.       ");
    EXPECT_EQ(s.fg_at(24, 31), 10);
    EXPECT_EQ(s.text_at(13, 79, 1), blank_cell());
    EXPECT_EQ(g.ui.cursor_row, 4.0f);
    EXPECT_EQ(g.ui.roster_exit, 0.0f);
    EXPECT_EQ(g.ui.menu_step, 0.0f);
    EXPECT_EQ(g.voyage.from_menu_exit, 1.0f);

    // 200 spies: a turn adds 2 to the threat, this one 1.
    EXPECT_EQ(advance_turn(g), Scene::MainLoop);
    EXPECT_EQ(g.voyage.enemy_approach, 11);
    EXPECT_EQ(g.voyage.from_menu_exit, 0.0f);
  }
}

}  // namespace
}  // namespace fleet::testing
