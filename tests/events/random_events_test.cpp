// The sixteen random events: the dispatch, each event's effects and the
// three that go on after their box.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "events/event_fixture.hpp"
#include "panels/panels.hpp"

namespace fleet::testing {
namespace {

// Expected values are worked in double, rounded once to float and then compared exactly with
// EXPECT_EQ, so the game's float arithmetic must land on that same value.
float F(double x) { return static_cast<float>(x); }

// ---- the dispatch ----

TEST(RandomEventDispatch, ATurnAt550DrawsNoEventNumber) {
  EventGame h;
  Game& g = h.game;
  // These ten stats sum to 550; event_rolls stores that total in stat_total but leaves event_roll
  // as it was and draws nothing from the generator.
  g.stats = FleetStats{100, 100, 100, 100, 50, 50, 20, 10, 10, 10};  // 550
  for (float before : {0.0f, 37.0f}) {
    g.triggers.event_roll = before;
    const uint32_t state = h.platform.random().state;
    event_rolls(g);
    EXPECT_EQ(g.triggers.stat_total, 550);
    EXPECT_EQ(g.triggers.event_roll, before);
    EXPECT_EQ(h.platform.random().state, state);  // gate 1: no spy roll either
  }
  // Half a point of science makes the total 550.5, and now a roll is drawn: with 0.75 as the next
  // random value it comes out 61.
  g.stats.science = 10.5f;
  make_next_random(h.platform, state_for(0.75));
  event_rolls(g);
  EXPECT_EQ(g.triggers.event_roll, 61);
}

// None of 37, 0, 81 or 4 is an event number, so random_events returns no handover, changes no
// trigger, plays no sound and draws no box ending on row 21.
TEST(RandomEventDispatch, ARollThatIsNoEventNumberRunsNothingAndStays) {
  for (float roll : {37.0f, 0.0f, 81.0f, 4.0f}) {
    EventGame h;
    Game& g = h.game;
    g.triggers.event_roll = roll;
    g.triggers.sabotage_pending = 1;
    g.triggers.spy_roll = 3;
    EXPECT_FALSE(random_events(g).has_value());
    EXPECT_EQ(g.triggers.event_roll, roll);
    EXPECT_EQ(g.triggers.sabotage_pending, 1);
    EXPECT_EQ(g.triggers.spy_roll, 3);
    EXPECT_EQ(g.triggers.population_warned, 0);
    EXPECT_TRUE(h.sounds().empty());
    EXPECT_EQ(h.box_row(21), std::string(13, ' '));
  }
}

// Event 10 runs once and zeroes the roll, the armed sabotage and the spy roll; the second pass
// then finds roll 0 and nothing armed, so cruisers stay at 12 and no second sound plays.
TEST(RandomEventDispatch, AnEventDropsTheArmedSabotageForGood) {
  EventGame h;
  Game& g = h.game;
  g.triggers.event_roll = 10;
  g.triggers.sabotage_pending = 1;
  g.triggers.spy_roll = 1;
  EXPECT_FALSE(h.event_pass().has_value());
  EXPECT_EQ(g.counts.cruisers, 12);
  EXPECT_EQ(g.triggers.sabotage_pending, 0);
  EXPECT_EQ(g.triggers.spy_roll, 0);
  EXPECT_EQ(g.triggers.event_roll, 0);
  EXPECT_EQ(h.sounds(), std::vector<std::string>{"play snd_cmnd01"});
  EXPECT_FALSE(h.event_pass().has_value());
  EXPECT_EQ(g.counts.cruisers, 12);
  EXPECT_EQ(h.sounds().size(), 1u);
}

TEST(RandomEventDispatch, AnEventAndARescueDrawBothBoxesTheRescueLastAndNoWarning) {
  EventGame h;
  Game& g = h.game;
  // Condition and biohealth at 15, 400 of 500 people left, two cruisers and an empty crew; after
  // event 10 and the Lumari rescue all three warned flags end at 1, and rows 1 to 9 stay blank.
  g.stats = FleetStats{20, 20, 20, 20, 15, 20, 15, 20, 20, 20};
  g.counts.population = 400;
  g.counts.population_ever = 500;
  g.counts.cruisers = 2;
  g.crew = CrewRoster{};
  g.triggers.event_roll = 10;
  EXPECT_FALSE(h.event_pass().has_value());
  EXPECT_EQ(h.sounds(), (std::vector<std::string>{"play snd_cmnd01", "play snd_lumari"}));
  expect_box(h, event_box_of(BoxId::RescueLumari), 9);
  EXPECT_EQ(g.rescue.lumari_joined, 1);
  // Neither the population nor the condition nor the biohealth box.
  for (int r = 1; r <= 9; ++r) EXPECT_EQ(h.box_row(r), std::string(13, ' ')) << r;
  EXPECT_EQ(g.triggers.population_warned, 1);
  EXPECT_EQ(g.triggers.condition_warned, 1);
  EXPECT_EQ(g.triggers.biohealth_warned, 1);
}

// ---- the effects ----

struct EffectCase {
  const char* name;
  int number;
  std::function<void(Game&)> before;  // changes to the new-game values
  std::function<void(Game&)> expect;  // the new-game values changed by the event
  const char* sound;
};

// Builds the expected game from the test's game after `before`, copying only stats and counts, so
// `expect` can state changes to those alone; then runs the one event and compares each stat and
// the four counts exactly.
void check_effects(const EffectCase& c) {
  EventGame h;
  Game& g = h.game;
  g.crew = CrewRoster{};  // no crew shortage for the refresh to cut
  if (c.before) c.before(g);
  // A second Game on the same platform; only its stats and counts are read below.
  Game expected_state(h.platform);
  expected_state.stats = g.stats;
  expected_state.counts = g.counts;
  c.expect(expected_state);

  g.triggers.event_roll = float(c.number);
  EXPECT_FALSE(random_events(g).has_value()) << c.name;

  const FleetStats& s = g.stats;
  const FleetStats& e = expected_state.stats;
  EXPECT_EQ(s.food, e.food) << c.name;
  EXPECT_EQ(s.water, e.water) << c.name;
  EXPECT_EQ(s.fuel, e.fuel) << c.name;
  EXPECT_EQ(s.minerals, e.minerals) << c.name;
  EXPECT_EQ(s.fleet_condition, e.fleet_condition) << c.name;
  EXPECT_EQ(s.morale, e.morale) << c.name;
  EXPECT_EQ(s.biohealth, e.biohealth) << c.name;
  EXPECT_EQ(s.skills, e.skills) << c.name;
  EXPECT_EQ(s.law_order, e.law_order) << c.name;
  EXPECT_EQ(s.science, e.science) << c.name;
  EXPECT_EQ(g.counts.population, expected_state.counts.population) << c.name;
  EXPECT_EQ(g.counts.population_ever, expected_state.counts.population_ever) << c.name;
  EXPECT_EQ(g.counts.cruisers, expected_state.counts.cruisers) << c.name;
  EXPECT_EQ(g.counts.cruiser_progress, expected_state.counts.cruiser_progress) << c.name;

  // Every event leaves the roll at 0 and plays exactly one sound, the one the case names.
  EXPECT_EQ(g.triggers.event_roll, 0) << c.name;
  EXPECT_EQ(h.sounds(), std::vector<std::string>{std::string("play ") + c.sound}) << c.name;
  // The panels show the new values: the refresh ran before the box.
  const std::string count = format_integer(g.counts.cruisers) + " ";
  // The trailing space checks that the cell after the new count is blank, so a longer old count
  // such as 12 leaves no digit behind a shorter one such as 0.
  EXPECT_EQ(h.text_at(23, 13, int(count.size())), count) << c.name;
  // The box follows from the event number as number / 5 - 1: event 5 is box 0, event 10 box 1,
  // event 75 box 14.
  const EventBox& box = event_box_of(static_cast<BoxId>(c.number / 5 - 1));
  expect_box(h, box, box.colour, c.name);
}

TEST(RandomEventEffects, EachEventFromTheNewGameValues) {
  // New game: food 49, water 53, fuel 44, minerals 76, condition 82,
  // morale 35, biohealth 69, skills 6, law 78, science 5; 6050 people,
  // 12 cruisers, progress 28.
  const EffectCase cases[] = {
      {"10",
       10,
       {},
       [](Game& g) {
         g.stats.science = F(5 * 0.3);
         g.stats.biohealth = F(69 * 0.75);
         g.stats.morale = F(35 * 0.65);
         g.stats.law_order = F(78 * 0.7);
       },
       "snd_cmnd01"},
      {"15",
       15,
       {},
       [](Game& g) {
         // 6050 less a tenth is 5445; the edge cases below show the cut is truncated, 1000 giving
         // 900 and 15 giving 13.
         g.counts.population = 5445;
         g.stats.biohealth = F(69 * 0.4);
         g.stats.morale = F(35 * 0.6);
         g.stats.food = F(49 * 0.6);
         g.stats.water = F(53 * 0.6);
         g.stats.science = F(5 * 0.7);
       },
       "snd_cmnd02"},
      {"20",
       20,
       {},
       [](Game& g) {
         g.stats.law_order = F(78 * 0.35);
         g.stats.morale = F(35 * 0.6);
         g.stats.fleet_condition = F(82 * 0.9);
         g.stats.biohealth = F(69 * 0.7);
         g.stats.science = F(5 * 0.7);
         // Event 20 takes a fixed 17 people, not a share of them.
         g.counts.population = 6050 - 17;
       },
       "snd_cmnd05"},
      {"25",
       25,
       {},
       [](Game& g) {
         g.stats.biohealth = F(69 * 0.6);
         g.stats.skills = F(6 * 0.25);
         g.stats.law_order = F(78 * 0.7);
         g.stats.science = F(5 * 0.7);
         // Morale is set to 85 outright rather than scaled.
         g.stats.morale = 85;
       },
       "snd_cmnd03"},
      {"30",
       30,
       {},
       [](Game& g) {
         g.stats.fuel = F(44 * 0.3);
         g.stats.fleet_condition = F(82 * 0.8);
         g.stats.biohealth = F(69 * 0.6);
         g.stats.morale = F(35 * 0.6);
         g.stats.science = F(5 * 0.7);
         g.counts.population = 6050 - 6;
       },
       "snd_cmnd13"},
      {"35",
       35,
       {},
       [](Game& g) {
         g.stats.minerals = F(76 * 0.3);
         g.stats.fleet_condition = F(82 * 0.6);
         g.stats.morale = F(35 * 0.7);
         g.stats.biohealth = F(69 * 0.6);
         g.stats.science = F(5 * 0.8);
         g.stats.skills = F(6 * 0.8);
         g.stats.law_order = F(78 * 0.7);
         g.counts.population = 6050 - 13;
       },
       "snd_cmnd04"},
      {"40",
       40,
       {},
       [](Game& g) {
         g.stats.biohealth = F(69 * 0.6);
         g.stats.fleet_condition = F(82 * 0.6);
         g.stats.morale = F(35 * 0.6);
         // Law is set to 90; cruisers drop from 12 to 10, and the edge cases show that 1 and 0
         // both end at 0.
         g.stats.law_order = 90;
         g.counts.population = 6050 - 54;
         g.counts.cruisers = 10;
       },
       "snd_glorvenic"},
      {"45",
       45,
       {},
       [](Game& g) {
         // Event 45 rewrites all ten stats: fuel keeps its 44, science is set to 100 and the rest
         // are scaled.
         g.stats = FleetStats{F(49 * 0.4), F(53 * 0.4), 44,         F(76 * 0.5), F(82 * 0.6),
                              F(35 * 0.5), F(69 * 0.5), F(6 * 0.4), F(78 * 0.5), 100};
       },
       "snd_cmnd06"},
      {"50",
       50,
       {},
       [](Game& g) {
         g.stats.food = 1;
         g.stats.water = 140;
         g.stats.morale = F(35 * 0.7);
         g.stats.biohealth = F(69 * 0.7);
         g.stats.science = F(5 * 0.7);
         g.counts.population = 6050 - 50;
         g.stats.law_order = F(78 * 0.7);
       },
       "snd_varsko"},
      {"55",
       55,
       {},
       [](Game& g) {
         g.stats.science = 1;
         // Law comes down from 78 to 45; the next case starts law at 30 and it stays 30, so 45
         // acts only as a ceiling.
         g.stats.law_order = 45;
         g.stats.morale = 50;
         g.stats.biohealth = 50;
         g.stats.minerals = F(76 * 0.8);
       },
       "snd_cmnd07"},
      {"55, law below its cap", 55, [](Game& g) { g.stats.law_order = 30; },
       [](Game& g) {
         g.stats.science = 1;
         g.stats.morale = 50;
         g.stats.biohealth = 50;
         g.stats.minerals = F(76 * 0.8);
       },
       "snd_cmnd07"},
      {"60",
       60,
       {},
       [](Game& g) {
         g.stats.food = 2;
         g.stats.water = 2;
         // Fuel goes from 44 to 54, food and water drop to 2 and biohealth is set to 50.
         g.stats.fuel = 54;
         g.stats.biohealth = 50;
         g.stats.science = F(5 * 0.8);
       },
       "snd_cmnd10"},
      {"65",
       65,
       {},
       [](Game& g) {
         g.stats.morale = 10;
         g.stats.skills = F(6 * 0.5);
         g.stats.science = F(5 * 0.75);
         g.stats.law_order = F(78 * 0.7);
         // A fixed 150 people are lost; the case on 100 people expects -50.
         g.counts.population = 6050 - 150;
       },
       "snd_cmnd01"},
      {"75",
       75,
       {},
       [](Game& g) {
         // With 12 cruisers the event gives 18 fuel and 144 minerals and takes every cruiser and
         // the building progress; with no cruisers, fuel and minerals stay as they were.
         g.stats.fuel = 44 + 18;
         g.stats.minerals = 140;  // 76 + 144, then the refresh's clamp
         g.counts.cruisers = 0;
         g.counts.cruiser_progress = 0;
         g.stats.morale = F(35 * 0.6);
         g.stats.skills = 31;
         g.stats.science = F(5 * 0.5);
         g.stats.law_order = F(78 * 0.6);
       },
       "snd_cmnd12"},
  };
  for (const EffectCase& c : cases) check_effects(c);
}

TEST(RandomEventEffects, CountsAtTheirEdges) {
  const EffectCase cases[] = {
      {"15 on 1000 people", 15, [](Game& g) { g.counts.population = 1000; },
       [](Game& g) {
         g.counts.population = 900;
         g.stats.biohealth = F(69 * 0.4);
         g.stats.morale = F(35 * 0.6);
         g.stats.food = F(49 * 0.6);
         g.stats.water = F(53 * 0.6);
         g.stats.science = F(5 * 0.7);
       },
       "snd_cmnd02"},
      // 13.5 truncated toward zero; the refresh gives up the uncrewed cruisers.
      {"15 on 15 people", 15,
       [](Game& g) {
         g.counts.population = 15;
         g.counts.cruisers = 0;
       },
       [](Game& g) {
         g.counts.population = 13;
         g.stats.biohealth = F(69 * 0.4);
         g.stats.morale = F(35 * 0.6);
         g.stats.food = F(49 * 0.6);
         g.stats.water = F(53 * 0.6);
         g.stats.science = F(5 * 0.7);
       },
       "snd_cmnd02"},
      {"40 with one cruiser", 40, [](Game& g) { g.counts.cruisers = 1; },
       [](Game& g) {
         g.stats.biohealth = F(69 * 0.6);
         g.stats.fleet_condition = F(82 * 0.6);
         g.stats.morale = F(35 * 0.6);
         g.stats.law_order = 90;
         g.counts.population = 6050 - 54;
         g.counts.cruisers = 0;
       },
       "snd_glorvenic"},
      {"40 with no cruisers", 40, [](Game& g) { g.counts.cruisers = 0; },
       [](Game& g) {
         g.stats.biohealth = F(69 * 0.6);
         g.stats.fleet_condition = F(82 * 0.6);
         g.stats.morale = F(35 * 0.6);
         g.stats.law_order = 90;
         g.counts.population = 6050 - 54;
         g.counts.cruisers = 0;
       },
       "snd_glorvenic"},
      {"65 on 100 people", 65,
       [](Game& g) {
         g.counts.population = 100;
         g.counts.cruisers = 0;
       },
       [](Game& g) {
         g.stats.morale = 10;
         g.stats.skills = F(6 * 0.5);
         g.stats.science = F(5 * 0.75);
         g.stats.law_order = F(78 * 0.7);
         g.counts.population = -50;
       },
       "snd_cmnd01"},
      {"75 with no cruisers", 75, [](Game& g) { g.counts.cruisers = 0; },
       [](Game& g) {
         g.counts.cruiser_progress = 0;
         g.stats.morale = F(35 * 0.6);
         g.stats.skills = 31;
         g.stats.science = F(5 * 0.5);
         g.stats.law_order = F(78 * 0.6);
       },
       "snd_cmnd12"},
      {"75 with 12 cruisers and little fuel", 75,
       [](Game& g) {
         g.stats.fuel = 130;
         g.stats.minerals = 0;
       },
       [](Game& g) {
         g.stats.fuel = 140;      // 148 clamped
         g.stats.minerals = 140;  // 144 clamped
         g.counts.cruisers = 0;
         g.counts.cruiser_progress = 0;
         g.stats.morale = F(35 * 0.6);
         g.stats.skills = 31;
         g.stats.science = F(5 * 0.5);
         g.stats.law_order = F(78 * 0.6);
       },
       "snd_cmnd12"},
  };
  for (const EffectCase& c : cases) check_effects(c);
}

// ---- event 5, the surprise attack ----

struct SurpriseCase {
  // spies is job_spies, threat the enemy_approach before the event; enemy and threat_after are the
  // expected enemy_cruisers and enemy_approach.
  float spies;
  int16_t threat;
  int16_t enemy, threat_after;
};

TEST(RandomEventSurpriseAttack, WaitsForEnterThenHandsOverToTheAmbush) {
  // More spies give fewer enemy cruisers; the approach comes down to 15 when above it (19 and 16
  // both become 15) and is kept when at or below it (7 and 15).
  const SurpriseCase cases[] = {
      {240, 19, 11, 15},  // 3 + nearest(8.5)
      {140, 7, 13, 7},    // 3 + nearest(9.5)
      {0, 16, 14, 15},    // 3 + nearest(10.9)
      {990, 15, 4, 15},   // 3 + nearest(1)
  };
  for (const SurpriseCase& c : cases) {
    EventGame h;
    Game& g = h.game;
    g.crew.job_spies = c.spies;
    g.voyage.enemy_approach = c.threat;
    g.triggers.event_roll = 5;
    g.triggers.sabotage_pending = 1;
    // Condition 10 would call for the condition warning, but the pass ends at the handover;
    // condition_warned still ends at 1 and no box appears on row 11.
    g.stats.fleet_condition = 10;
    // The script types x at the wait for Enter, then presses Enter; script_used_up checks that
    // both keys were read.
    h.script("\"x\" enter");
    const uint32_t state = h.platform.random().state;
    const Handover next = h.event_pass();
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(*next, Scene::EnemyAmbush);
    EXPECT_EQ(g.voyage.enemy_cruisers, c.enemy) << c.spies;
    EXPECT_EQ(g.voyage.enemy_approach, c.threat_after) << c.spies;
    EXPECT_EQ(h.platform.random().state, state);  // no random part
    EXPECT_TRUE(h.backend.script_used_up());
    EXPECT_EQ(h.sounds(), (std::vector<std::string>{"play snd_zeth2", "stop mus_battle", "stop mus_danger",
                                                    "stop mus_hyper", "stop mus_orbit", "stop mus_space",
                                                    "stop snd_zeth2"}));
    // The box, the answer echoed from its last inner cell; no refresh, and
    // nothing after the event in this pass.
    const EventBox& box = event_box_of(BoxId::Ev05SurpriseAttack);
    EXPECT_EQ(h.box_row(13), top_border());
    // The typed x lands in column 58, the last inner cell of row 20.
    EXPECT_EQ(h.text_at(20, 47, 11), framed(" Hit ENT   ").substr(0, 11));
    EXPECT_EQ(h.text_at(20, 58, 1), "x");
    EXPECT_EQ(h.box_row(21), bottom_border());
    EXPECT_EQ(box.colour, 4);
    EXPECT_EQ(h.text_at(3, 62, 5), "     ");
    EXPECT_EQ(g.triggers.condition_warned, 1);
    EXPECT_EQ(h.box_row(11), std::string(13, ' '));
    EXPECT_EQ(g.counts.cruisers, 12);
  }
}

// ---- event 70, the static ----

TEST(RandomEventStatic, DrawsTheStatisticsThenTheColourThenTheGlyphs) {
  for (int occurrence = 0; occurrence < 2; ++occurrence) {
    EventGame h;
    Game& g = h.game;
    // A different seed on each run, so the check does not rest on one sequence.
    h.platform.random().state = 4242 + 977 * occurrence;
    // The copy replays the game's draws in order: ten stats, each floor(r * 70) + 30 and so 30 to
    // 99, then one colour floor(r * 14) + 2 and so 2 to 15, then one glyph per inner cell.
    Random24 copy = h.platform.random();
    auto next = [&copy] { return double(copy.next()); };
    float stats[10];
    for (float& v : stats) v = F(std::floor(next() * 70.0) + 30.0);
    const int colour = int(std::floor(next() * 14.0)) + 2;

    g.triggers.event_roll = 70;
    EXPECT_FALSE(random_events(g).has_value());
    const FleetStats& s = g.stats;
    const float got[10] = {s.food,   s.water,     s.fuel,   s.minerals,  s.fleet_condition,
                           s.morale, s.biohealth, s.skills, s.law_order, s.science};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(got[i], stats[i]) << i;
    for (int r = 11; r <= 20; ++r) {
      EXPECT_EQ(h.text_at(r, 47, 1), "\xBA");
      EXPECT_EQ(h.text_at(r, 59, 1), "\xBA");
      for (int c = 48; c <= 58; ++c) {
        // Glyphs are drawn row by row, left to right, each floor(r * 44) + 179, so 179 to 222.
        const int glyph = int(std::floor(next() * 44.0)) + 179;
        EXPECT_EQ(static_cast<uint8_t>(h.text_at(r, c, 1)[0]), glyph) << r << "," << c;
        EXPECT_EQ(h.fg_at(r, c), colour);
      }
    }
    EXPECT_EQ(h.box_row(10), top_border());
    EXPECT_EQ(h.box_row(21), bottom_border());
    EXPECT_EQ(h.fg_at(10, 47), colour);
    // Equal states after the last glyph mean the event made exactly these 121 draws: 10 stats, 1
    // colour and 110 cells.
    EXPECT_EQ(h.platform.random().state, copy.state);
    EXPECT_EQ(h.sounds(), std::vector<std::string>{"play snd_cmnd08"});
  }
}

// ---- event 80, the elections ----

struct ElectionCase {
  const char* name;
  const char* old_name;
  const char* typed;
  const char* captain_after;
  bool dictator;
};

// A name counts as new unless it equals the old one exactly: kirk after Kirk is new, Kirk again or
// an empty name after an empty one makes a dictator, and an empty name after Kirk is simply taken.
TEST(RandomEventElections, TheNewNameTheSameNameAndNoName) {
  const ElectionCase cases[] = {
      {"another case", "Kirk", "kirk", "kirk", false},
      {"the same name", "Kirk", "Kirk", "Dictator", true},
      {"no name", "Kirk", "", "", false},
      {"no name again", "", "", "Dictator", true},
  };
  for (const ElectionCase& c : cases) {
    EventGame h;
    Game& g = h.game;
    g.stats.food = 30;
    g.stats.water = 90;
    g.voyage.captain_name = c.old_name;
    g.triggers.event_roll = 80;
    // A typed name goes in quotes before enter; an empty name is just enter.
    h.script(std::string(*c.typed ? "\"" + std::string(c.typed) + "\" " : "") + "enter");
    EXPECT_FALSE(random_events(g).has_value()) << c.name;

    EXPECT_EQ(g.voyage.captain_name, c.captain_after) << c.name;
    // The old name is kept in old_captain_name in every case.
    EXPECT_EQ(g.old_captain_name, c.old_name) << c.name;
    const FleetStats& s = g.stats;
    // Food keeps its 30 and fuel its 44, while water, minerals and the other six stats end at 50
    // from values above and below it, such as water 90 and morale 35.
    EXPECT_EQ(s.food, 30) << c.name;
    EXPECT_EQ(s.water, 50) << c.name;
    EXPECT_EQ(s.fuel, 44) << c.name;
    EXPECT_EQ(s.minerals, 50) << c.name;
    for (float v : {s.fleet_condition, s.morale, s.biohealth, s.skills, s.law_order, s.science})
      EXPECT_EQ(v, 50) << c.name;
    // The name is typed where the header shows it, in the box's colour.
    if (*c.typed) {
      EXPECT_EQ(h.text_at(1, 33, 4), c.typed) << c.name;
      EXPECT_EQ(h.fg_at(1, 33), 14) << c.name;
    }
    // The first box's top border stays above the second.
    EXPECT_EQ(h.box_row(9), top_border()) << c.name;
    EXPECT_EQ(h.fg_at(9, 47), 14) << c.name;
    if (c.dictator) {
      // The dictator branch leaves one person.
      EXPECT_EQ(g.counts.population, 1) << c.name;
      EXPECT_EQ(h.sounds(), (std::vector<std::string>{"play snd_cmnd11", "play snd_win"})) << c.name;
      expect_box(h, event_box_of(BoxId::Ev80bDictator), 4, c.name);
      // The panels still show the people before the branch.
      EXPECT_EQ(g.counts.free_crew, 2564) << c.name;
    } else {
      EXPECT_EQ(g.counts.population, 6050) << c.name;
      EXPECT_EQ(h.sounds(), std::vector<std::string>{"play snd_cmnd11"}) << c.name;
      EXPECT_EQ(h.box_row(10), top_border()) << c.name;
      EXPECT_EQ(h.box_row(11), framed(" All hail  ")) << c.name;
      // Names are padded to ten after a leading space, so kirk fills 1 + 4 + 6 = 11 cells and an
      // empty name 11 spaces.
      EXPECT_EQ(h.box_row(13), framed(" " + std::string(c.typed) + std::string(10 - strlen(c.typed), ' ')))
          << c.name;
      EXPECT_EQ(h.box_row(15),
                framed(" " + std::string(c.old_name) + std::string(10 - strlen(c.old_name), ' ')))
          << c.name;
      EXPECT_EQ(h.box_row(16), framed(" is a dead ")) << c.name;
      EXPECT_EQ(h.box_row(21), bottom_border()) << c.name;
    }
  }
}

TEST(RandomEventElections, ALongNameWrapsAndTheNextBoxRowCoversIt) {
  EventGame h;
  Game& g = h.game;
  g.voyage.captain_name = "Old";
  g.triggers.event_roll = 80;
  // 50 characters from column 49 do not fit: the name starts on row 14.
  const std::string long_name(50, 'N');
  h.script("\"" + long_name + "\" enter");
  random_events(g);
  EXPECT_EQ(g.voyage.captain_name, long_name);
  EXPECT_EQ(h.box_row(13), framed(std::string(11, ' ')));
  // Row 14 of the box covers columns 47 to 59 of the wrapped name.
  EXPECT_EQ(h.text_at(14, 1, 46), std::string(46, 'N'));
  EXPECT_EQ(h.box_row(14), framed(" The old   "));
  EXPECT_EQ(h.box_row(15), framed(" Old       "));
}

// The name starts at column 49, so 12 letters run to column 60: k covers the border cell at 59 and
// l falls outside the box.
TEST(RandomEventElections, ANameOfMoreThanTenLettersCoversTheRightBorder) {
  EventGame h;
  Game& g = h.game;
  g.voyage.captain_name = "Old";
  g.triggers.event_roll = 80;
  h.script("\"Abcdefghijkl\" enter");
  random_events(g);
  EXPECT_EQ(h.box_row(13), "\xBA Abcdefghijk");
  EXPECT_EQ(h.text_at(13, 60, 1), "l");
}

}  // namespace
}  // namespace fleet::testing
