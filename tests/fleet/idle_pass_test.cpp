/*
 * Tests the idle-pass steps of the fleet, each starting from set_new_game_values on a
 * HeadlessGame. cut_crew_deficit takes one cut per job when the crew outnumbers the people;
 * crew_balance runs it and then refreshes, which may cut again and drop undermanned cruisers. The
 * navigator gauge's height is checked against its formula and cap, and its drawn pixels against a
 * pre-painted background. end_of_pass chooses GameOver, Win or no scene from population and gate.
 */
#include <gtest/gtest.h>

#include <optional>

#include "fleet/fleet.hpp"
#include "panels/refresh_fixture.hpp"

namespace fleet::testing {
namespace {

// ---- crew balance ----

struct CutCase {
  const char* name;
  int16_t population;
  CrewRoster crew;
  bool balance;
  CrewRoster crew_after;
  int16_t free_after;
};

TEST(IdleCrewCuts, OneCutPerJobWithTheCallersSteps) {
  // With no cruisers, free crew is population minus all jobs: 1000 − (150 + 940) = −90. The
  // balance cuts 50 from recycling and research but only 10 from navigators and spies, while the
  // refresh cuts those two by 50. A job with less than one cut left goes to 0, and navigation is
  // cut before spies.
  const CutCase cases[] = {
      // Every job is cut once at most; the jobs without crew stay at 0.
      {"balance, 190 short", 1000, CrewRoster{.job_recycling = 200, .job_research = 990}, true,
       CrewRoster{.job_recycling = 150, .job_research = 940}, -90},
      {"balance, 30 short", 10, CrewRoster{.job_research = 40}, true, CrewRoster{.job_research = 0}, 10},
      // Navigators and spies give 10 to the balance, 50 to the refresh.
      {"balance, navigators and spies", 50, CrewRoster{.job_navigation = 100, .job_spies = 100}, true,
       CrewRoster{.job_navigation = 90, .job_spies = 90}, -130},
      {"refresh, navigators and spies", 50, CrewRoster{.job_navigation = 100, .job_spies = 100}, false,
       CrewRoster{.job_navigation = 50, .job_spies = 50}, -50},
      // Once the crew is no longer short the later rows keep theirs.
      {"refresh, short by one cut", 150, CrewRoster{.job_navigation = 100, .job_spies = 100}, false,
       CrewRoster{.job_navigation = 50, .job_spies = 100}, 0},
      {"no shortage", 500, CrewRoster{.job_research = 500}, true, CrewRoster{.job_research = 500}, 0},
  };
  for (const CutCase& c : cases) {
    HeadlessGame h;
    Game& g = h.game;
    set_new_game_values(g);
    g.counts.population = c.population;
    g.counts.cruisers = 0;
    g.crew = c.crew;
    cut_crew_deficit(g, c.balance);
    EXPECT_EQ(g.counts.free_crew, c.free_after) << c.name;
    EXPECT_EQ(g.crew.job_recycling, c.crew_after.job_recycling) << c.name;
    EXPECT_EQ(g.crew.job_research, c.crew_after.job_research) << c.name;
    EXPECT_EQ(g.crew.job_navigation, c.crew_after.job_navigation) << c.name;
    EXPECT_EQ(g.crew.job_spies, c.crew_after.job_spies) << c.name;
    EXPECT_EQ(g.crew.job_cruiser_build, 0) << c.name;
    EXPECT_EQ(g.crew.job_hydroponics, 0) << c.name;
  }
}

TEST(IdleCrewBalance, LeavesWhatItCannotCutToTheRefresh) {
  HeadlessGame h;
  Game& g = h.game;
  set_new_game_values(g);
  g.counts.population = 1000;
  g.counts.cruisers = 0;
  g.crew = CrewRoster{.job_recycling = 200, .job_research = 990};
  // Balance leaves 940 and 150, so 1000 − 1090 = −90. The refresh then cuts each by another 50 to
  // 890 and 100, which gives 1000 − 990 = 10 free.
  crew_balance(g);
  // The balance leaves 940 and 150 (90 short); the refresh cuts both again.
  EXPECT_EQ(g.crew.job_research, 890);
  EXPECT_EQ(g.crew.job_recycling, 100);
  EXPECT_EQ(g.counts.free_crew, 10);
  // The refresh redraws the crew panel, so the new free count appears at row 3, column 62.
  EXPECT_EQ(h.text_at(3, 62, 9), "Free: 10 ");
}

TEST(IdleCrewBalance, ASmallJobIsCutToZero) {
  HeadlessGame h;
  Game& g = h.game;
  set_new_game_values(g);
  g.counts.population = 10;
  g.counts.cruisers = 0;
  g.crew = CrewRoster{.job_research = 40};
  crew_balance(g);
  // Forty research crew with 10 people is 30 short, which is less than one cut, so the job drops
  // to 0 and free becomes 10.
  EXPECT_EQ(g.crew.job_research, 0);
  EXPECT_EQ(g.counts.free_crew, 10);
}

TEST(IdleCrewBalance, NoShortageChangesNothing) {
  HeadlessGame h;
  Game& g = h.game;
  set_new_game_values(g);
  const CrewRoster before = g.crew;
  crew_balance(g);
  EXPECT_EQ(g.crew.job_research, before.job_research);
  EXPECT_EQ(g.crew.job_navigation, before.job_navigation);
  EXPECT_EQ(g.counts.cruisers, 12);
  // A new game has 12 cruisers and 2564 free crew.
  EXPECT_EQ(g.counts.free_crew, 2564);
  // The panels are not redrawn when nothing was short.
  EXPECT_EQ(h.text_at(3, 62, 5), "     ");
}

TEST(IdleCrewBalance, UndermannedCruisersGoOneAtATimePerCheck) {
  HeadlessGame h;
  Game& g = h.game;
  set_new_game_values(g);
  g.counts.population = 100;
  g.counts.cruisers = 12;
  g.crew = CrewRoster{};
  crew_balance(g);
  // Two checks of the balance, two in each of its two refreshes.
  EXPECT_EQ(g.counts.cruisers, 6);
  // Each cruiser counts 18 crew, so after six leave free is 100 − 108 = −8. The fixed number of
  // checks, not the shortage, ends the loss.
  EXPECT_EQ(g.counts.free_crew, 100 - 6 * 18);
  EXPECT_EQ(h.text_at(23, 13, 3), " 6 ");
}

// ---- navigator gauge ----

struct GaugeCase {
  const char* name;
  float navigation, science, skills, morale;
  float gauge_y;
  int first_coloured_row;
};

TEST(IdleNavigatorGauge, FormulaCapAndNoNavigators) {
  const GaugeCase cases[] = {
      {"new game", 200, 5, 6, 35, static_cast<float>(283.0 / 5.35 + 90.0), 143},
      {"capped", 990, 100, 100, 100, 275, 275},
      {"no navigators", 0, 100, 100, 100, 90, 91},
  };
  for (const GaugeCase& c : cases) {
    HeadlessGame h;
    Game& g = h.game;
    set_new_game_values(g);
    g.crew.job_navigation = c.navigation;
    g.stats.science = c.science;
    g.stats.skills = c.skills;
    g.stats.morale = c.morale;
    g.ui.ui_colour = 12;
    EXPECT_EQ(navigator_gauge_y(g), c.gauge_y) << c.name;

    // The gauge area is first filled with colour 7 so the test can see which pixels the gauge
    // clears and which it leaves.
    h.platform.draw_line(160, 80, 180, 290, 7, LineKind::FilledBox);
    draw_navigator_gauge(g);
    EXPECT_EQ(g.ui.gauge_y, c.gauge_y) << c.name;
    for (int y = 89; y <= 275; ++y) {
      // Below the first coloured row the gauge clears pixels from row 90 down. With no navigators
      // it clears row 89 as well.
      const int expected = y >= c.first_coloured_row ? 12 : (y >= 90 || c.navigation == 0 ? 0 : 7);
      for (int x : {171, 175}) ASSERT_EQ(pixel(h, x, y), expected) << c.name << " at " << x << "," << y;
    }
    // Columns 170 and 176 and row 276 keep colour 7, so the gauge stays within columns 171 to 175
    // and row 275.
    EXPECT_EQ(pixel(h, 170, 200), 7) << c.name;
    EXPECT_EQ(pixel(h, 176, 200), 7) << c.name;
    EXPECT_EQ(pixel(h, 173, 276), 7) << c.name;
  }
}

// ---- end of pass ----

struct EndCase {
  int16_t population;
  int16_t gate;
  std::optional<Scene> next;
};

TEST(IdleEndOfPass, GameOverBeforeWin) {
  // Population at or below zero ends the game even at gate 100. With anyone left, gate 100 or more
  // wins, and below 100 the pass returns no scene.
  const EndCase cases[] = {
      {0, 100, Scene::GameOver},  // no one left to arrive
      {0, 5, Scene::GameOver},   {-7, 5, Scene::GameOver}, {1, 99, std::nullopt},
      {1, 100, Scene::Win},      {6050, 103, Scene::Win},  {6050, 1, std::nullopt},
  };
  for (const EndCase& c : cases) {
    HeadlessGame h;
    Game& g = h.game;
    set_new_game_values(g);
    g.counts.population = c.population;
    g.voyage.gate = c.gate;
    EXPECT_EQ(end_of_pass(g), c.next) << "population " << c.population << " gate " << c.gate;
    // The gauge is drawn on every pass, the last one too.
    EXPECT_EQ(pixel(h, 173, 275), 3);
  }
}

}  // namespace
}  // namespace fleet::testing
