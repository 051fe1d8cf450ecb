// The turn simulation and the event rolls.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "fleet/fleet.hpp"
#include "test_support.hpp"

namespace fleet {
namespace {

using testing::HeadlessGame;

// A new game, ready for turns.
struct TurnGame : HeadlessGame {
  // Every case starts from set_initial_state; values quoted below, such as science 5, skills 6,
  // 200 spies and 900 recyclers, are that state's values as the tests use them.
  TurnGame() { set_initial_state(game); }
  Game& g() { return game; }
};

TEST(TurnThreat, AdvancesByTwoLessAMenuExitMoreWithoutSpies) {
  struct Case {
    int16_t threat;
    float menu_exit;
    float spies;
    int16_t after;
  };
  // The threat gains 2 each turn and loses 1 after a menu exit only below 20: 19 becomes 20 but 20
  // becomes 22. It gains 1 more with fewer than 10 spies, so 19 with an exit and no spies becomes
  // 21, and 10 with 9 spies becomes 13.
  const Case cases[] = {
      {10, 0, 200, 12}, {19, 1, 200, 20}, {20, 1, 200, 22}, {19, 1, 0, 21},
      {10, 0, 9, 13},   {10, 0, 10, 12},  {0, 1, 200, 1},
  };
  for (const Case& c : cases) {
    TurnGame t;
    t.g().voyage.enemy_approach = c.threat;
    t.g().voyage.from_menu_exit = c.menu_exit;
    t.g().crew.job_spies = c.spies;
    turn_simulation(t.g());
    EXPECT_EQ(t.g().voyage.enemy_approach, c.after)
        << c.threat << " exit " << c.menu_exit << " spies " << c.spies;
    // The menu exit flag is cleared by every turn, whatever the threat.
    EXPECT_EQ(t.g().voyage.from_menu_exit, 0.0f);
  }
}

TEST(TurnThreat, ClearsTheWarnedFlagsAndSetsTheUsageFactor) {
  TurnGame t;
  t.g().triggers.population_warned = 1;
  t.g().triggers.condition_warned = 1;
  t.g().triggers.biohealth_warned = 1;
  turn_simulation(t.g());
  EXPECT_EQ(t.g().triggers.population_warned, 0.0f);
  EXPECT_EQ(t.g().triggers.condition_warned, 0.0f);
  EXPECT_EQ(t.g().triggers.biohealth_warned, 0.0f);
  // The exact float 0.535 is what 900 recyclers and science 5 produce.
  EXPECT_EQ(t.g().usage_factor, 0.535f) << "900 recyclers, science 5";
}

TEST(TurnCruisers, BuildAtMostTwoAndPayFuel) {
  struct Case {
    const char* what;
    float progress, builders, fuel;
    int16_t cruisers;
    int16_t cruisers_after;
    float progress_after;
    float fuel_after_building;
    float builders_after;
  };
  // Progress gains 95 + 500/5.1 + 6 × 0.3, about 194.84, from a start of 95; one cruiser then
  // takes 100, leaving about 94.84.
  const float gain = float(95.0 + 500.0 / 5.1 + 6.0 * 0.3);
  // The casts repeat the float rounding of each step, so EXPECT_EQ can compare exactly. The 250
  // case rounds after each of its two 1.1 fuel payments. With fuel 1.0 nothing is built, progress
  // does not grow and the builders drop to 0. At 89 cruisers, 150 progress builds one to reach 90
  // and leaves progress at 0.
  const Case cases[] = {
      {"95 with 500 builders", 95, 500, 44, 12, 13, float(double(gain) - 100.0), float(44.0 - 1.1), 500},
      {"250 without builders", 250, 0, 44, 12, 14, 50, float(double(float(44.0 - 1.1)) - 1.1), 0},
      {"no fuel to build with", 95, 500, 1.0f, 12, 12, 95, 1.0f, 0},
      {"fuel of exactly 1.1 is enough", 95, 500, 1.1f, 12, 13, float(double(gain) - 100.0),
       float(double(1.1f) - 1.1), 500},
      {"the fleet is full at 90", 150, 0, 44, 89, 90, 0, float(44.0 - 1.1), 0},
  };
  for (const Case& c : cases) {
    TurnGame t;
    Game& g = t.g();
    g.counts.cruiser_progress = c.progress;
    g.crew.job_cruiser_build = c.builders;
    g.stats.fuel = c.fuel;
    // 26 minerals covers the 25.4 that 500 builders want, so only fuel decides these cases.
    g.stats.minerals = 26;
    g.counts.cruisers = c.cruisers;
    turn_simulation(g);
    EXPECT_EQ(g.counts.cruisers, c.cruisers_after) << c.what;
    EXPECT_EQ(g.counts.cruiser_progress, c.progress_after) << c.what;
    EXPECT_EQ(g.report.fuel_before, c.fuel_after_building) << c.what;
    EXPECT_EQ(g.crew.job_cruiser_build, c.builders_after) << c.what;
  }
}

TEST(TurnCruisers, TooFewMineralsBuildNothing) {
  // 500 builders with skills 6 want 25.4 minerals; the single-precision
  // 25.4 lies just below that.
  for (float minerals : {25.3f, 25.4f}) {
    TurnGame t;
    Game& g = t.g();
    g.crew.job_cruiser_build = 500;
    g.stats.minerals = minerals;
    turn_simulation(g);
    // Progress is expected to stay at the starting 28, with nothing added.
    EXPECT_EQ(g.counts.cruiser_progress, 28.0f) << minerals;
  }
}

TEST(TurnPopulation, ASickOrBrokenFleetLosesATenthAndFortyOnce) {
  struct Case {
    float biohealth, condition;
    float condition_before;  // saved after the population block
  };
  // The second case is both sick and broken yet loses only once: 500 − 50 − 40 = 410, less a draw
  // of 0 to 3. The report keeps condition 10 when biohealth is 0, because the condition has
  // already been raised to at least 10 by then.
  for (const Case& c : {Case{0, 5, 10}, Case{0, 0, 10}, Case{10, 0, 0}}) {
    TurnGame t;
    Game& g = t.g();
    g.counts.population = 500;  // below every threshold of the block
    g.stats.biohealth = c.biohealth;
    g.stats.fleet_condition = c.condition;
    Random24 copy = t.platform.random();
    copy.next();  // policing roll
    copy.next();  // spy roll
    // The third draw of the turn, after the policing and spy rolls.
    const double condition_roll = copy.next();
    turn_simulation(g);
    EXPECT_EQ(g.counts.population_before_turn, 500);
    EXPECT_EQ(g.counts.population, 410 - int(std::floor(condition_roll * 4.0)))
        << "biohealth " << c.biohealth << " condition " << c.condition;
    EXPECT_EQ(g.report.condition_before, c.condition_before);
    if (c.biohealth <= 0) {
      EXPECT_GE(g.stats.fleet_condition, 10.0f);
    }
  }
}

TEST(TurnPopulation, SmallLossesByThreshold) {
  struct Case {
    int16_t population;
    int16_t after;
  };
  // Spies 300 and policing 0: the spy roll never takes anyone, the policing
  // roll always takes one from above 500. Law 78 gives +5 - 7, biohealth 69
  // gives +3 - 5.
  const Case cases[] = {{501, 500}, {801, 800}, {2172, 2169}, {2612, 2607}, {4422, 4416}, {5002, 4995}};
  // The losses grow with population: one from 501 and 801, three from 2172, five from 2612, six
  // from 4422 and seven from 5002.
  for (const Case& c : cases) {
    TurnGame t;
    Game& g = t.g();
    g.counts.population = c.population;
    g.crew.job_spies = 300;
    g.crew.job_policing = 0;
    turn_simulation(g);
    EXPECT_EQ(g.counts.population, c.after) << c.population;
  }
}

TEST(TurnHydroponics, FeedsTheFleetAndDrinksWhatScienceDoesNotSave) {
  struct Case {
    float science;
    double food_gain, water_loss;
  };
  // The food gain is 0.5 plus 0.05 per science point, so 0.75 at 5 and 2.0 at 30. The water
  // hydroponics use falls from 0.9 at science 5 to nothing by 25.
  for (const Case& c : {Case{5, 0.75, 0.9}, Case{25, 1.75, 0}, Case{30, 2.0, 0}}) {
    TurnGame with, without;
    for (TurnGame* t : {&with, &without}) t->g().stats.science = c.science;
    // Both games start from the same state, so with and without hydroponics crew the differences
    // come from hydroponics alone.
    without.g().crew.job_hydroponics = 0;
    turn_simulation(with.g());
    turn_simulation(without.g());
    EXPECT_NEAR(double(with.g().stats.food) - double(without.g().stats.food), c.food_gain, 1e-5)
        << "science " << c.science;
    EXPECT_NEAR(double(without.g().stats.water) - double(with.g().stats.water), c.water_loss, 1e-5)
        << "science " << c.science;
  }
}

TEST(TurnSpies, SpyTermsShrinkWithSpies) {
  // With 700 people no spy takes anyone, so both fleets start every block
  // alike and the difference is the spy terms alone.
  TurnGame none, many;
  for (TurnGame* t : {&none, &many}) t->g().counts.population = 700;
  none.g().crew.job_spies = 0;
  many.g().crew.job_spies = 990;
  turn_simulation(none.g());
  turn_simulation(many.g());
  struct Case {
    const char* what;
    // A pointer to member lets one loop read the same stat from both games.
    float FleetStats::*value;
    double loss_without_spies, loss_with_990;
  };
  // Each loss is (991 − spies) divided by 1000 for food, 1500 for water and minerals, and 2500 for
  // fuel: 0.991 with no spies, 0.001 with 990.
  const Case cases[] = {
      {"food", &FleetStats::food, 0.991, 0.001},
      {"water", &FleetStats::water, 991.0 / 1500.0, 1.0 / 1500.0},
      {"minerals", &FleetStats::minerals, 991.0 / 1500.0, 1.0 / 1500.0},
      {"fuel", &FleetStats::fuel, 991.0 / 2500.0, 1.0 / 2500.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(double(many.g().stats.*c.value) - double(none.g().stats.*c.value),
                c.loss_without_spies - c.loss_with_990, 1e-5)
        << c.what;
  }
}

TEST(TurnRandom, DrawsOnlyForStepsWhoseConditionHolds) {
  struct Case {
    const char* what;
    std::function<void(Game&)> setup;
    int draws;
  };
  const Case cases[] = {
      {"a new game: policing and spy rolls", [](Game&) {}, 2},
      {"gate 11: the sabotage roll too", [](Game& g) { g.voyage.gate = 11; }, 3},
      {"condition below 40", [](Game& g) { g.stats.fleet_condition = 30; }, 3},
      {"morale above 96", [](Game& g) { g.stats.morale = 99; }, 3},
      {"biohealth at 100", [](Game& g) { g.stats.biohealth = 100; }, 3},
      {"law above 93", [](Game& g) { g.stats.law_order = 100; }, 3},
      {"law below 5",
       [](Game& g) {
         g.stats.law_order = 1;
         g.crew.job_policing = 0;
       },
       3},
  };
  for (const Case& c : cases) {
    TurnGame t;
    c.setup(t.g());
    Random24 copy = t.platform.random();
    for (int i = 0; i < c.draws; ++i) copy.next();
    turn_simulation(t.g());
    // Equal states prove the turn drew exactly the listed number of values. Each listed condition
    // adds one draw to the two that a new game always makes.
    EXPECT_EQ(t.platform.random().state, copy.state) << c.what;
  }
}

TEST(TurnSabotage, ArmsOnARollOfOneWithCruisers) {
  struct Case {
    const char* what;
    int16_t gate;
    float spies;
    float old_roll;
    int16_t cruisers;
    float pending;
  };
  // Fewer than 15 spies make the roll 1. Before gate 11 there is no new roll and the stored roll
  // is used, but it arms only when there are cruisers to sabotage.
  const Case cases[] = {
      {"fewer than 15 spies always roll 1", 11, 14, 0, 12, 1},
      {"no roll before gate 11, the last one counts", 10, 200, 1, 12, 1},
      {"no cruisers, nothing to sabotage", 10, 200, 1, 0, 0},
      {"no roll yet", 10, 200, 0, 12, 0},
  };
  for (const Case& c : cases) {
    TurnGame t;
    Game& g = t.g();
    g.voyage.gate = c.gate;
    g.crew.job_spies = c.spies;
    g.sabotage_roll = c.old_roll;
    g.counts.cruisers = c.cruisers;
    turn_simulation(g);
    EXPECT_EQ(g.triggers.sabotage_pending, c.pending) << c.what;
  }

  TurnGame t;
  t.g().voyage.gate = 11;
  Random24 copy = t.platform.random();
  // At gate 11 the sabotage roll takes the first draw of the turn.
  const double r = copy.next();
  turn_simulation(t.g());
  EXPECT_EQ(t.g().sabotage_roll, float(std::floor(r * 20.0) + 1.0)) << "200 spies roll 1 to 20";
}

TEST(TurnRecovery, EmergencyRefitAndMedicine) {
  // From condition 0 with no law at all, the repairs leave the fleet just
  // under 10; 900 repairers and 15 minerals then refit it by 15.
  struct Case {
    float repairers;
    bool refit;
  };
  // 900 repairers lift the fleet above 20 through the refit; 890 leave it just under 10 with no
  // refit.
  for (const Case& c : {Case{900, true}, Case{890, false}}) {
    TurnGame t;
    Game& g = t.g();
    g.stats.fleet_condition = 0;
    g.stats.law_order = 0;
    g.crew.job_fleet_repair = c.repairers;
    g.stats.minerals = 100;
    turn_simulation(g);
    if (c.refit) {
      EXPECT_GT(g.stats.fleet_condition, 20.0f);
    } else {
      EXPECT_LT(g.stats.fleet_condition, 10.0f);
    }
  }
  {
    TurnGame t;
    Game& g = t.g();
    g.stats.biohealth = 2;
    g.crew.job_medicine = 900;
    g.stats.minerals = 100;
    turn_simulation(g);
    // 900 medics take biohealth from 2 to exactly 25, and the report keeps the value from before.
    EXPECT_EQ(g.stats.biohealth, 25.0f);
    EXPECT_EQ(g.report.biohealth_before, 2.0f);
  }
}

TEST(TurnScience, ResearchWorksWithTheSkillsOfThisTurn) {
  TurnGame t;
  Game& g = t.g();
  // Only research, the spy term and the low-science lines touch science.
  g.crew.job_medicine = 0;
  g.crew.job_navigation = 0;
  g.crew.job_entertainer = 0;
  turn_simulation(g);

  // If skills stayed at 6, the old and new values would give the same science and the check would
  // prove nothing about the order.
  ASSERT_NE(g.stats.skills, 6.0f) << "the skills must move for the order to show";
  EXPECT_EQ(g.report.skills_before, 6.0f);
  EXPECT_EQ(g.report.science_before, 5.0f);
  const double morale = g.stats.morale, skills = g.stats.skills, biohealth = g.stats.biohealth;
  float science = 5;
  // Research reads this turn's morale and skills after the simulation, not the values before it.
  // The spy term then takes (991 − 200)/1200, biohealth adds 0.004 per point, and 0.15 is added
  // last.
  science = float(double(science) + 800.0 / (401.0 - morale - skills - double(science) - 500.0 * 0.05));
  science = float(double(science) - (991.0 - 200.0) / 1200.0);
  science = float(double(science) + biohealth * 0.004);
  science = float(double(science) + 0.15);
  EXPECT_EQ(g.stats.science, science);
}

TEST(TurnEventRolls, NeedAStatTotalAbove550AndGate11) {
  struct Case {
    const char* what;
    float food;  // the other nine values are 55
    int16_t gate;
    float spies;
    int draws;
  };
  const Case cases[] = {
      {"exactly 550 draws no event roll", 55, 1, 200, 0},
      {"just above 550", 55.01f, 1, 200, 1},
      {"gate 11 draws the spy roll", 55, 11, 200, 1},
      {"both", 56, 11, 200, 2},
  };
  for (const Case& c : cases) {
    TurnGame t;
    Game& g = t.g();
    for (float* v :
         {&g.stats.water, &g.stats.fuel, &g.stats.minerals, &g.stats.fleet_condition, &g.stats.morale,
          &g.stats.biohealth, &g.stats.skills, &g.stats.law_order, &g.stats.science}) {
      *v = 55;
    }
    g.stats.food = c.food;
    g.voyage.gate = c.gate;
    g.crew.job_spies = c.spies;
    g.triggers.event_roll = 37;
    g.triggers.spy_roll = 3;
    Random24 copy = t.platform.random();
    // The event roll draws before the spy roll, so the copy draws in that order.
    const bool event = c.food > 55;
    const double r_event = event ? copy.next() : 0.0;
    const double r_spy = c.gate > 10 ? copy.next() : 0.0;

    event_rolls(g);
    // The total is the sum of the ten stats; exactly 550 draws nothing, and 550.01 draws an event
    // roll from 1 to 80.
    EXPECT_EQ(g.triggers.stat_total, float(double(c.food) + 9 * 55.0)) << c.what;
    EXPECT_EQ(g.triggers.event_roll, event ? float(std::floor(r_event * 80.0) + 1.0) : 37.0f) << c.what;
    // Rolls that are not drawn keep the values 37 and 3 set before the call.
    EXPECT_EQ(g.triggers.spy_roll, c.gate > 10 ? float(std::floor(r_spy * 20.0) + 1.0) : 3.0f) << c.what;
    EXPECT_EQ(t.platform.random().state, copy.state) << c.what;
  }
}

TEST(TurnEventRolls, SpyRollRangeRoundsSpiesToTheNearestTen) {
  struct Case {
    float spies;
    double range;
  };
  // Ties go to the even number: 145 spies give 14, 155 give 16, 5 give 0.
  for (const Case& c : {Case{145, 14}, Case{155, 16}, Case{5, 0}, Case{990, 99}}) {
    TurnGame t;
    Game& g = t.g();
    g.voyage.gate = 11;
    g.crew.job_spies = c.spies;
    Random24 copy = t.platform.random();
    const double r = copy.next();
    event_rolls(g);
    EXPECT_EQ(g.triggers.spy_roll, float(std::floor(r * c.range) + 1.0)) << c.spies;
  }
}

}  // namespace
}  // namespace fleet
