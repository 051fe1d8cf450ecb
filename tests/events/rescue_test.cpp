// The four rescue encounters: when each comes, what it gives, and how two
// share a pass.
#include <gtest/gtest.h>

#include "events/event_fixture.hpp"

namespace fleet::testing {
namespace {

// Ten values adding up to `total` in double (the last takes the rest).
FleetStats stats_adding_to(double total) {
  // All ten fields start at 10, and science is then overwritten with total − 90, so the ten values
  // add back to total. For example, stats_adding_to(399.9) stores science as the float nearest
  // 309.9, and the stat_total check below adds 90 to it again.
  FleetStats s{10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
  s.science = static_cast<float>(total - 90.0);
  return s;
}

// One row of the order table. It holds the starting stats, population, gate and rescue flags, then
// the flags expected after one call to rescue_encounters and the sounds played, one per encounter
// in the order they came.
struct RescueCase {
  const char* name;
  FleetStats stats;
  int16_t population;
  int16_t gate;
  RescueFlags flags;
  RescueFlags flags_after;
  std::vector<std::string> sounds;
};

// The rows test each limit from both sides. Lumari come at total 399.9 but not 400, and with 2499
// people but not 2500. The Teveli come at gate 25 but not with total 350. The Obrix come at gate
// 50 but not 49, or at total 300. The Quastrin come at gate 71 but not 70. Once every flag is set,
// nothing happens.
TEST(RescueEncounters, WhichComeAndInWhatOrder) {
  const RescueFlags none{};
  const RescueCase cases[] = {
      {"total 400", stats_adding_to(400), 2000, 1, none, none, {}},
      {"total 399.9",
       stats_adding_to(399.9),
       2000,
       1,
       none,
       RescueFlags{.lumari_joined = 1},
       {"play snd_lumari"}},
      {"2500 people",
       stats_adding_to(100),
       2500,
       25,
       none,
       RescueFlags{.teveli_returned = 1},
       {"play snd_teveli1"}},
      {"2499 people, gate 24",
       stats_adding_to(100),
       2499,
       24,
       none,
       RescueFlags{.lumari_joined = 1},
       {"play snd_lumari"}},
      // The Obrix test comes before the Teveli's flag is set.
      {"gate 50, first pass",
       stats_adding_to(100),
       2000,
       50,
       none,
       RescueFlags{.teveli_returned = 1, .lumari_joined = 1},
       {"play snd_lumari", "play snd_teveli1"}},
      {"gate 50, Teveli met",
       stats_adding_to(100),
       2000,
       50,
       RescueFlags{.teveli_returned = 1, .lumari_joined = 1},
       RescueFlags{.teveli_returned = 1, .obrix_met = 1, .lumari_joined = 1},
       {"play snd_obrix"}},
      {"gate 49, Teveli met",
       stats_adding_to(100),
       2000,
       49,
       RescueFlags{.teveli_returned = 1, .lumari_joined = 1},
       RescueFlags{.teveli_returned = 1, .lumari_joined = 1},
       {}},
      {"Obrix at total 300",
       stats_adding_to(300),
       2000,
       60,
       RescueFlags{.teveli_returned = 1, .lumari_joined = 1},
       RescueFlags{.teveli_returned = 1, .lumari_joined = 1},
       {}},
      {"Teveli at total 350",
       stats_adding_to(350),
       2000,
       60,
       RescueFlags{.lumari_joined = 1},
       RescueFlags{.lumari_joined = 1},
       {}},
      {"gate 71, Obrix met",
       stats_adding_to(249),
       2000,
       71,
       RescueFlags{.teveli_returned = 1, .obrix_met = 1, .lumari_joined = 1},
       RescueFlags{.teveli_returned = 1, .obrix_met = 1, .quastrin_met = 1, .lumari_joined = 1},
       {"play snd_quastrin"}},
      {"gate 70, Obrix met",
       stats_adding_to(100),
       2000,
       70,
       RescueFlags{.teveli_returned = 1, .obrix_met = 1, .lumari_joined = 1},
       RescueFlags{.teveli_returned = 1, .obrix_met = 1, .lumari_joined = 1},
       {}},
      {"all met", stats_adding_to(10), 100, 99, RescueFlags{1, 1, 1, 1}, RescueFlags{1, 1, 1, 1}, {}},
  };
  // Each row runs on a fresh EventGame, so no sound, box or clock time carries over between cases.
  for (const RescueCase& c : cases) {
    EventGame h;
    Game& g = h.game;
    g.stats = c.stats;
    g.counts.population = c.population;
    g.counts.cruisers = 0;
    g.crew = CrewRoster{};
    g.voyage.gate = c.gate;
    g.rescue = c.flags;
    // The triggers start at values other than zero so the checks below can tell which ones an
    // encounter resets. event_roll must stay 37 in every case. Any encounter zeroes
    // sabotage_pending and spy_roll and sets population_warned.
    g.triggers.event_roll = 37;
    g.triggers.sabotage_pending = 1;
    g.triggers.spy_roll = 2;
    // The clock is read before the call so the pause can be measured as one second per sound
    // played.
    const double clock = h.backend.clock();
    rescue_encounters(g);
    // any is true when at least one encounter fired, because each encounter plays exactly one
    // sound in these rows.
    const bool any = !c.sounds.empty();

    EXPECT_EQ(g.rescue.lumari_joined, c.flags_after.lumari_joined) << c.name;
    EXPECT_EQ(g.rescue.quastrin_met, c.flags_after.quastrin_met) << c.name;
    EXPECT_EQ(g.rescue.obrix_met, c.flags_after.obrix_met) << c.name;
    EXPECT_EQ(g.rescue.teveli_returned, c.flags_after.teveli_returned) << c.name;
    EXPECT_EQ(h.sounds(), c.sounds) << c.name;
    // stat_total is written whether or not an encounter fires. With the other nine fields at 10 it
    // must equal science + 90, narrowed to float as the code under test stores it.
    EXPECT_EQ(g.triggers.stat_total, static_cast<float>(c.stats.science + 90.0)) << c.name;
    // One second's pause per encounter.
    EXPECT_EQ(h.backend.clock(), clock + double(c.sounds.size())) << c.name;
    EXPECT_EQ(g.triggers.event_roll, 37) << c.name;
    EXPECT_EQ(g.triggers.sabotage_pending, any ? 0 : 1) << c.name;
    EXPECT_EQ(g.triggers.spy_roll, any ? 0 : 2) << c.name;
    EXPECT_EQ(g.triggers.population_warned, any ? 1 : 0) << c.name;
    // Row 21 of the box column stays blank when no encounter drew a box.
    if (!any) {
      EXPECT_EQ(h.box_row(21), std::string(13, ' ')) << c.name;
    }
  }
}

// At gate 25 with 2000 people, both the Lumari and the Teveli come in one pass, Lumari first. Only
// the later Teveli box, in colour 10, is left on screen.
TEST(RescueEncounters, TheTeveliBoxCoversTheLumariBox) {
  EventGame h;
  Game& g = h.game;
  g.stats = stats_adding_to(100);
  g.counts.population = 2000;
  g.voyage.gate = 25;
  g.crew = CrewRoster{};
  rescue_encounters(g);
  expect_box(h, event_box_of(BoxId::RescueTeveli), 10);
}

// Each row's flags and gate let exactly one encounter fire, so the box left on screen is that
// encounter's own, checked against event_box_of and its colour.
TEST(RescueEncounters, EachBoxStandsWhereTheTableSays) {
  const struct {
    RescueFlags flags;
    int16_t gate;
    BoxId box;
    int colour;
  } cases[] = {
      {RescueFlags{}, 1, BoxId::RescueLumari, 9},
      {RescueFlags{.teveli_returned = 1, .obrix_met = 1, .lumari_joined = 1}, 80, BoxId::RescueQuastrin, 5},
      {RescueFlags{.teveli_returned = 1, .lumari_joined = 1}, 60, BoxId::RescueObrix, 13},
      {RescueFlags{.lumari_joined = 1}, 30, BoxId::RescueTeveli, 10},
  };
  for (const auto& c : cases) {
    EventGame h;
    Game& g = h.game;
    g.stats = stats_adding_to(100);
    g.counts.population = 2000;
    g.crew = CrewRoster{};
    g.voyage.gate = c.gate;
    g.rescue = c.flags;
    rescue_encounters(g);
    expect_box(h, event_box_of(c.box), c.colour);
  }
}

// F narrows a double expression to float so expected values match the float stats exactly, e.g.
// F(77 * 0.75) is 57.75.
float F(double x) { return static_cast<float>(x); }

TEST(RescueEffects, LumariFromLowValues) {
  EventGame h;
  Game& g = h.game;
  // Distinct starting figures show what each field receives. Food goes 20→35, water 21→36, fuel
  // 22→32, minerals 23→73 and skills 27→37. Condition and biohealth end at 50, morale at 100,
  // law_order at 90, and science goes 29.5→44.5.
  g.stats = FleetStats{20, 21, 22, 23, 24, 25, 26, 27, 28, 29.5f};
  g.counts.population = 2000;
  g.counts.population_ever = 3000;
  g.counts.cruisers = 80;
  g.counts.cruiser_progress = 40;
  g.crew = CrewRoster{.job_cruiser_build = 100};
  rescue_encounters(g);
  const FleetStats& s = g.stats;
  EXPECT_EQ(s.food, 35);
  EXPECT_EQ(s.water, 36);
  EXPECT_EQ(s.fuel, 32);
  EXPECT_EQ(s.minerals, 73);
  EXPECT_EQ(s.fleet_condition, 50);
  EXPECT_EQ(s.morale, 100);
  EXPECT_EQ(s.biohealth, 50);
  EXPECT_EQ(s.skills, 37);
  EXPECT_EQ(s.law_order, 90);
  EXPECT_EQ(s.science, 44.5f);
  // The Lumari add 937 people to the 2000 already aboard.
  EXPECT_EQ(g.counts.population, 2937);
  // Those who join are counted as ever having lived: "Dead:" stays 1000.
  EXPECT_EQ(g.counts.population_ever, 3937);
  // 95 cruisers, then the refresh's limit of 90 sends the builders away.
  EXPECT_EQ(g.counts.cruisers, 90);
  // Reaching the limit also sends all 100 builders back and resets cruiser_progress from 40 to 0.
  EXPECT_EQ(g.crew.job_cruiser_build, 0);
  EXPECT_EQ(g.counts.cruiser_progress, 0);
}

TEST(RescueEffects, QuastrinRaisesLowFuelOnly) {
  // Fuel 12 is below 30 and 40 is above it, so the loop checks both sides of the fuel floor.
  for (float fuel : {12.0f, 40.0f}) {
    EventGame h;
    Game& g = h.game;
    g.stats = FleetStats{10, 10, fuel, 10, 60, 10, 10, 10, 10, 10};
    g.crew = CrewRoster{};
    g.voyage.gate = 71;
    g.rescue = RescueFlags{.teveli_returned = 1, .obrix_met = 1, .lumari_joined = 1};
    rescue_encounters(g);
    EXPECT_EQ(g.rescue.quastrin_met, 1);
    // Fuel is raised to 30 only when it is lower, so 12 becomes 30 while 40 is kept.
    EXPECT_EQ(g.stats.fuel, fuel < 30 ? 30 : fuel);
    EXPECT_EQ(g.stats.food, 40);
    EXPECT_EQ(g.stats.water, 40);
    EXPECT_EQ(g.stats.minerals, 40);
    EXPECT_EQ(g.stats.science, 40);
    EXPECT_EQ(g.stats.fleet_condition, 60);  // already above 50
    EXPECT_EQ(g.stats.biohealth, 50);
    EXPECT_EQ(g.counts.population, 6050);
  }
}

// Obrix effects: food and water go to 100, fuel 10→20 and science 10→35. Condition and biohealth
// end at 50, and law_order keeps three quarters of 77. Population and population_ever both grow by
// 850.
TEST(RescueEffects, ObrixFeedAndCloneTheCrew) {
  EventGame h;
  Game& g = h.game;
  g.stats = FleetStats{10, 10, 10, 10, 10, 10, 10, 10, 77, 10};
  g.counts.population = 3000;
  g.counts.population_ever = 5000;
  g.crew = CrewRoster{};
  g.voyage.gate = 50;
  g.rescue = RescueFlags{.teveli_returned = 1, .lumari_joined = 1};
  rescue_encounters(g);
  EXPECT_EQ(g.stats.food, 100);
  EXPECT_EQ(g.stats.water, 100);
  EXPECT_EQ(g.stats.fuel, 20);
  EXPECT_EQ(g.stats.science, 35);
  EXPECT_EQ(g.stats.fleet_condition, 50);
  EXPECT_EQ(g.stats.biohealth, 50);
  EXPECT_EQ(g.stats.law_order, F(77 * 0.75));
  EXPECT_EQ(g.counts.population, 3850);
  EXPECT_EQ(g.counts.population_ever, 5850);
}

// The Teveli take food 100→140 and send all 200 hydroponics crew back. Water, minerals, condition
// and morale end at 60, fuel at 35, law_order at 35, and skills and science at 25.
TEST(RescueEffects, TeveliFoodIsClampedAndTheGrowersGoHome) {
  EventGame h;
  Game& g = h.game;
  g.stats = FleetStats{100, 10, 10, 10, 10, 10, 10, 10, 10, 10};
  g.counts.population = 3000;
  g.crew = CrewRoster{.job_hydroponics = 200};
  g.voyage.gate = 25;
  g.rescue = RescueFlags{.lumari_joined = 1};
  rescue_encounters(g);
  const FleetStats& s = g.stats;
  EXPECT_EQ(s.food, 140);
  EXPECT_EQ(g.crew.job_hydroponics, 0);
  EXPECT_EQ(s.water, 60);
  EXPECT_EQ(s.fuel, 35);
  EXPECT_EQ(s.minerals, 60);
  EXPECT_EQ(s.fleet_condition, 60);
  EXPECT_EQ(s.morale, 60);
  EXPECT_EQ(s.biohealth, 50);  // 30, then at least 50
  EXPECT_EQ(s.skills, 25);
  EXPECT_EQ(s.law_order, 35);
  EXPECT_EQ(s.science, 25);
}

}  // namespace
}  // namespace fleet::testing
