// Warnings about a failing fleet, the sabotage and the spy signal.
#include <gtest/gtest.h>

#include "events/event_fixture.hpp"
#include "panels/panels.hpp"

namespace fleet::testing {
namespace {

// Thirteen spaces make one empty row of the box column, which is the width box_row reads.
const std::string kBlank(13, ' ');

// Each case gives population, condition and biohealth, then which of the three warning boxes
// should be left on screen.
struct WarningCase {
  const char* name;
  int16_t population;
  float condition, biohealth;
  bool population_box, condition_box, biohealth_box;
};

// The limits are tested from both sides: population 500 warns and 501 doesn't, and condition or
// biohealth 20 warns but 20.5 doesn't. When the population box shows, the condition and biohealth
// boxes stay hidden even at 10.
TEST(LowStatWarnings, LimitsAndWhichBoxesShow) {
  const WarningCase cases[] = {
      {"population 500", 500, 82, 69, true, false, false},
      {"population 501", 501, 82, 69, false, false, false},
      {"population 400, condition 10", 400, 10, 69, true, false, false},
      {"population 400, biohealth 10", 400, 82, 10, true, false, false},
      {"condition 20", 6050, 20, 69, false, true, false},
      {"condition 20.5", 6050, 20.5f, 69, false, false, false},
      {"biohealth 20", 6050, 82, 20, false, false, true},
      {"biohealth 20.5", 6050, 82, 20.5f, false, false, false},
      {"condition and biohealth 20", 6050, 20, 20, false, true, true},
  };
  for (const WarningCase& c : cases) {
    EventGame h;
    Game& g = h.game;
    g.counts.population = c.population;
    g.stats.fleet_condition = c.condition;
    g.stats.biohealth = c.biohealth;
    low_stat_warnings(g);
    const EventTriggers& t = g.triggers;
    EXPECT_EQ(t.population_warned, c.population_box ? 1 : 0) << c.name;
    // A population warning also sets the condition and biohealth flags, so those warnings are
    // spent for the turn without being drawn.
    EXPECT_EQ(t.condition_warned, c.population_box || c.condition_box ? 1 : 0) << c.name;
    EXPECT_EQ(t.biohealth_warned, c.population_box || c.biohealth_box ? 1 : 0) << c.name;
    EXPECT_TRUE(h.sounds().empty()) << c.name;

    if (c.population_box) expect_box(h, event_box_of(BoxId::WarnPopulation), 15, c.name);
    if (c.condition_box) {
      // The biohealth box's bottom border lies over the condition's top.
      const EventBox& box = event_box_of(BoxId::WarnCondition);
      for (int r = 12; r <= 21; ++r) EXPECT_EQ(h.box_row(r), box_lines(box)[r - 11]) << c.name;
      EXPECT_EQ(h.fg_at(12, 50), 14) << c.name;
      // When both boxes show, the biohealth box is drawn last, so row 11 carries its bottom border
      // instead of the condition box's top one.
      EXPECT_EQ(h.box_row(11), c.biohealth_box ? bottom_border() : top_border()) << c.name;
    }
    if (c.biohealth_box) expect_box(h, event_box_of(BoxId::WarnBiohealth), 4, c.name);
    // Row 21 lies inside both the population and condition boxes, so it is blank only when neither
    // was drawn.
    if (!c.population_box && !c.condition_box) {
      EXPECT_EQ(h.box_row(21), kBlank) << c.name;
    }
    // Row 2 is blank only when no biohealth box was drawn.
    if (!c.biohealth_box) {
      EXPECT_EQ(h.box_row(2), kBlank) << c.name;
    }
    // No refresh of the side panels.
    EXPECT_EQ(h.text_at(3, 62, 5), "     ") << c.name;
  }
}

TEST(LowStatWarnings, OncePerTurn) {
  EventGame h;
  Game& g = h.game;
  g.stats.fleet_condition = 5;
  low_stat_warnings(g);
  // The first call draws the condition box because condition 5 is under the limit and
  // condition_warned starts clear.
  EXPECT_EQ(h.box_row(12), framed("   Fleet   "));
  h.platform.set_text_colour(7);
  // Columns 47 to 59 of rows 1 to 22 are filled with x in colour 7, so any box drawn by the next
  // call would show.
  for (int r = 1; r <= 22; ++r) h.platform.print_at(r, 47, std::string(13, 'x'));
  low_stat_warnings(g);
  // condition_warned is still set, so the second call draws nothing and every row keeps its x.
  for (int r = 1; r <= 22; ++r) EXPECT_EQ(h.box_row(r), std::string(13, 'x')) << r;
  // The next turn clears the flags and the warning can come again.
  g.triggers.condition_warned = 0;
  low_stat_warnings(g);
  EXPECT_EQ(h.box_row(12), framed("   Fleet   "));
}

// ---- sabotage ----

TEST(Sabotage, OneCruiserLostAndThePanelFiguresPrintedBesideTheirPlace) {
  // Each case gives the cruiser count before the sabotage and the panel texts expected afterwards.
  // The crew figure is the cruisers left times 18, e.g. 11 × 18 = 198, and 0 for none.
  const struct {
    int16_t cruisers;
    std::string count_text, crew_text;
  } cases[] = {
      {1, " 0 \xCD", " 0  "},
      {12, " 11 \xCD", " 198  "},
  };
  for (const auto& c : cases) {
    EventGame h;
    Game& g = h.game;
    g.counts.cruisers = c.cruisers;
    g.ui.ui_colour = 12;
    g.triggers.sabotage_pending = 1;
    // The icon area holds the old icons.
    draw_cruisers_panel(g);
    // The sabotage alone returns no scene, so play stays in the current screen.
    EXPECT_FALSE(enemy_agent_events(g).has_value());
    EXPECT_EQ(g.counts.cruisers, c.cruisers - 1);
    EXPECT_EQ(g.triggers.sabotage_pending, 0);
    EXPECT_EQ(h.sounds(), std::vector<std::string>{"play snd_attack_h1"});
    // The cruiser count is reprinted at row 23, column 13 in ui_colour 12. The crew figure is
    // reprinted at row 27, column 22 in colour 15.
    EXPECT_EQ(h.text_at(23, 13, int(c.count_text.size())), c.count_text);
    EXPECT_EQ(h.fg_at(23, 13), 12);
    EXPECT_EQ(h.text_at(27, 22, int(c.crew_text.size())), c.crew_text);
    EXPECT_EQ(h.fg_at(27, 22), 15);
    expect_box(h, event_box_of(BoxId::AgentSabotage), 15);
    // No refresh: the roster panel was never drawn.
    EXPECT_EQ(h.text_at(3, 62, 5), "     ");
  }
}

// With no cruisers, the sabotage is neither spent nor shown. sabotage_pending keeps it until a
// later event pass finds a cruiser to take.
TEST(Sabotage, WithoutCruisersItStaysArmed) {
  EventGame h;
  Game& g = h.game;
  g.counts.cruisers = 0;
  g.triggers.sabotage_pending = 1;
  EXPECT_FALSE(h.event_pass().has_value());
  EXPECT_EQ(g.triggers.sabotage_pending, 1);
  EXPECT_EQ(g.counts.cruisers, 0);
  EXPECT_TRUE(h.sounds().empty());
  EXPECT_EQ(h.box_row(21), kBlank);
  // A cruiser again, and the sabotage strikes.
  g.counts.cruisers = 3;
  EXPECT_FALSE(h.event_pass().has_value());
  EXPECT_EQ(g.counts.cruisers, 2);
  EXPECT_EQ(g.triggers.sabotage_pending, 0);
}

// ---- the spy signal ----

struct SpyCase {
  float spies;
  int16_t threat;
  float spies_after;
  int16_t threat_after, enemy;
};

TEST(SpySignal, WaitsForEnterRaisesSpiesAndStartsTheBattle) {
  // Gate 11 and r = 0: nearest(20 / 10) + 1 = 3, plus nearest((300 − spies) / 100).
  const SpyCase cases[] = {
      {150, 18, 200, 15, 5},
      {300, 12, 300, 12, 3},
      {0, 21, 200, 15, 6},
      {990, 15, 990, 15, 3},  // 3 − 7, then at least 3
  };
  for (const SpyCase& c : cases) {
    EventGame h;
    Game& g = h.game;
    g.voyage.gate = 11;
    g.crew.job_spies = c.spies;
    g.voyage.enemy_approach = c.threat;
    g.triggers.spy_roll = 1;
    // Setting the next random value to 0 fixes r in the formula above.
    make_next_random(h.platform, 0);
    // The script types "ok" and then presses enter. That text becomes ack_input and is echoed
    // after the "Hit enter" prompt.
    h.script("\"ok\" enter");
    const Handover next = enemy_agent_events(g);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(*next, Scene::AttackScreen);
    EXPECT_EQ(g.triggers.spy_roll, 0);
    EXPECT_EQ(g.crew.job_spies, c.spies_after) << c.spies;
    EXPECT_EQ(g.voyage.enemy_approach, c.threat_after) << c.spies;
    EXPECT_EQ(g.voyage.enemy_cruisers, c.enemy) << c.spies;
    EXPECT_EQ(g.ui.ack_input, "ok");
    EXPECT_TRUE(h.backend.script_used_up());
    // The signal's sound comes first, then five music stops, the looped battle music, and the
    // closing sound, in that order.
    EXPECT_EQ(h.sounds(), (std::vector<std::string>{
                              "play snd_attack_h2", "stop mus_battle", "stop mus_danger", "stop mus_hyper",
                              "stop mus_orbit", "stop mus_space", "loop mus_battle", "play snd_cleansing"}));
    EXPECT_EQ(h.text_at(20, 47, 11), "\xBA Hit enter");
    EXPECT_EQ(h.text_at(20, 58, 2), "ok");
    // The spy box spans rows 10 to 21 of the box column.
    EXPECT_EQ(h.box_row(10), top_border());
    EXPECT_EQ(h.box_row(21), bottom_border());
  }
}

// In one pass the sabotage fires before the spy signal, so attack_h1 plays before attack_h2. The
// later spy box is the one left on screen, and the 12 cruisers become 11.
TEST(SpySignal, FollowsTheSabotageInOnePassAndCoversItsBox) {
  EventGame h;
  Game& g = h.game;
  g.voyage.gate = 30;
  g.triggers.sabotage_pending = 1;
  g.triggers.spy_roll = 1;
  h.script("enter");
  const Handover next = h.event_pass();
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(*next, Scene::AttackScreen);
  EXPECT_EQ(g.counts.cruisers, 11);
  EXPECT_EQ(g.triggers.sabotage_pending, 0);
  const std::vector<std::string> sounds = h.sounds();
  ASSERT_GE(sounds.size(), 2u);
  EXPECT_EQ(sounds[0], "play snd_attack_h1");
  EXPECT_EQ(sounds[1], "play snd_attack_h2");
  expect_box(h, event_box_of(BoxId::AgentSpySignal), 15);
}

// Only a spy_roll of exactly 1 fires the signal; a roll of 2 is kept unchanged.
TEST(SpySignal, ARollOtherThanOneDoesNothing) {
  EventGame h;
  Game& g = h.game;
  g.triggers.spy_roll = 2;
  EXPECT_FALSE(enemy_agent_events(g).has_value());
  EXPECT_EQ(g.triggers.spy_roll, 2);
  EXPECT_TRUE(h.sounds().empty());
}

// ---- the triggers the turn arms ----

TEST(AgentTriggers, FromGate11FewSpiesArmBothEveryTurn) {
  // Both 0 and 10 spies arm the two triggers from gate 11.
  for (float spies : {0.0f, 10.0f}) {
    EventGame h;
    Game& g = h.game;
    g.voyage.gate = 11;
    g.crew.job_spies = spies;
    for (int turn = 0; turn < 3; ++turn) {
      g.triggers.spy_roll = 0;
      g.triggers.sabotage_pending = 0;
      // Each turn runs turn_simulation before event_rolls. Spies, cruisers and gate are then reset
      // so every turn starts from the same conditions.
      turn_simulation(g);
      event_rolls(g);
      EXPECT_EQ(g.triggers.spy_roll, 1) << spies << " turn " << turn;
      EXPECT_EQ(g.triggers.sabotage_pending, 1) << spies << " turn " << turn;
      g.crew.job_spies = spies;
      g.counts.cruisers = 12;
      g.voyage.gate = 11;
    }
  }
}

TEST(AgentTriggers, ANewGameKeepsTheArmedTriggers) {
  EventGame h;
  Game& g = h.game;
  // Every trigger gets a value other than zero except condition_warned, so a reset by
  // set_initial_state would show in at least one check.
  const EventTriggers armed{.event_roll = 45,
                            .spy_roll = 1,
                            .sabotage_pending = 1,
                            .population_warned = 1,
                            .condition_warned = 0,
                            .biohealth_warned = 1,
                            .stat_total = 612};
  g.triggers = armed;
  g.rescue = RescueFlags{.teveli_returned = 1};
  EXPECT_EQ(set_initial_state(g), Scene::StartPlay);
  EXPECT_EQ(g.triggers.event_roll, armed.event_roll);
  EXPECT_EQ(g.triggers.spy_roll, armed.spy_roll);
  EXPECT_EQ(g.triggers.sabotage_pending, armed.sabotage_pending);
  EXPECT_EQ(g.triggers.population_warned, armed.population_warned);
  EXPECT_EQ(g.triggers.condition_warned, armed.condition_warned);
  EXPECT_EQ(g.triggers.biohealth_warned, armed.biohealth_warned);
  EXPECT_EQ(g.triggers.stat_total, armed.stat_total);
  EXPECT_EQ(g.rescue.teveli_returned, 1);
}

}  // namespace
}  // namespace fleet::testing
