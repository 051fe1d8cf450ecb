// The jump itself and the trip through hyperspace.
#include <gtest/gtest.h>

#include <cmath>

#include "fleet/fleet.hpp"
#include "voyage/voyage.hpp"
#include "voyage_support.hpp"

namespace fleet {
namespace {

using testing::state_after;
using testing::VoyageGame;

// One row of the jump menu: row 4 + 3k jumps k systems and needs 2k + 2 fuel, so k = 2 sits on row
// 10 and needs 6. hull_change is the report value the table expects, checked to within 5e-5.
struct JumpCase {
  int k;
  float row;
  float fuel;
  double hull_change;  // with the new-game crew: navigation 200, science 5, skills 6
};

// Worked for k = 1: base 10, 800 / 116 is about 6.8966, and -10 - 6.8966 + 200 x 0.01 gives
// -14.8966. Each further system adds another -5.
const JumpCase kJumpCases[] = {
    {1, 7, 4, -14.8966},
    {2, 10, 6, -19.8966},
    {3, 13, 8, -24.8966},
    {4, 16, 10, -29.8966},
};

// Starts from the new game at gate 1 with exactly the fuel the chosen row needs. For k = 4 the
// fleet ends at gate 5 with biohealth 69 - 5 = 64 and morale 35 + 8 = 43, and any enemy cruisers
// and the enemy approach are cleared.
TEST(JumpExecution, FuelExactlyEnoughMakesTheJumpAndLeavesNone) {
  for (const auto& c : kJumpCases) {
    SCOPED_TRACE(c.k);
    VoyageGame h;
    Game& g = h.game;
    g.stats.fuel = c.fuel;
    g.ui.cursor_row = c.row;
    g.voyage.enemy_cruisers = 3;
    // Taken before the jump so the number of fractions the dissolve draws can be checked
    // afterwards.
    const uint32_t before = h.platform.random().state;

    ASSERT_EQ(jump_execution(g), Scene::Hyperspace);

    EXPECT_EQ(g.voyage.gate, 1 + c.k);
    EXPECT_EQ(g.stats.biohealth, 69.0f - (c.k + 1));
    EXPECT_EQ(g.stats.morale, 35.0f + 2 * c.k);
    EXPECT_EQ(g.voyage.enemy_cruisers, 0);
    EXPECT_EQ(g.stats.fuel, 0.0f);
    EXPECT_EQ(g.voyage.enemy_approach, 0);
    // Quotient first, subtracted from the base, then the navigators' term.
    const double base = 5.0 * c.k + 5.0;
    // Summed in double in this order and rounded to float once, so EXPECT_EQ can demand the exact
    // float. A different grouping could differ in the last bit, which is why the table value is
    // only checked with a tolerance.
    const float hull = static_cast<float>((-base - 800.0 / 116.0) + 200.0 * 0.01);
    EXPECT_EQ(g.report.hull_change, hull);
    EXPECT_NEAR(g.report.hull_change, c.hull_change, 5e-5);
    // Fleet condition starts at 82 and takes the float hull change added in double. For k = 1 that
    // is about 82 - 14.8966 = 67.1034.
    EXPECT_EQ(g.stats.fleet_condition, static_cast<float>(82.0 + static_cast<double>(hull)));
    // The dissolve: 100 dots per system, two fractions each.
    EXPECT_EQ(h.platform.random().state, state_after(before, 200 * c.k));
  }
}

// Row 16 jumps four systems: biohealth 1 - 5 = -4 and morale 99 + 8 = 107 pass their usual bounds.
// Condition 5 plus a hull change of about -29.9 falls below -24.
TEST(JumpExecution, ChangesAreNotClamped) {
  VoyageGame h;
  Game& g = h.game;
  g.stats.biohealth = 1;
  g.stats.morale = 99;
  g.stats.fleet_condition = 5;
  g.ui.cursor_row = 16;
  ASSERT_EQ(jump_execution(g), Scene::Hyperspace);
  EXPECT_EQ(g.stats.biohealth, -4.0f);
  EXPECT_EQ(g.stats.morale, 107.0f);
  EXPECT_LT(g.stats.fleet_condition, -24.0f);
}

// With 7.9 fuel, rows 7 and 10 (needing 4 and 6) still jump, while rows 13 and 16 (needing 8 and
// 10) are refused. 3.99 and 9.99 fall just short of 4 and 10. Row 19 is refused even with 44 fuel.
TEST(JumpExecution, FuelShortOfTheDestinationChangesNothing) {
  struct Case {
    float fuel;
    float row;
    bool jumps;
  };
  const Case cases[] = {
      {7.9f, 7, true},   {7.9f, 10, true},   {7.9f, 13, false}, {7.9f, 16, false},
      {3.99f, 7, false}, {9.99f, 16, false}, {44, 19, false},  // "Main Menu" is no destination
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.fuel << " on row " << c.row);
    VoyageGame h;
    Game& g = h.game;
    g.stats.fuel = c.fuel;
    g.ui.cursor_row = c.row;
    const uint32_t before = h.platform.random().state;
    // An empty Handover means the game stays where it is; only a jump hands over to a scene.
    const Handover result = jump_execution(g);
    EXPECT_EQ(result.has_value(), c.jumps);
    // A refused jump must leave the new-game values alone and draw no random fractions at all.
    if (!c.jumps) {
      EXPECT_EQ(g.voyage.gate, 1);
      EXPECT_EQ(g.stats.fuel, c.fuel);
      EXPECT_EQ(g.stats.morale, 35.0f);
      EXPECT_EQ(g.voyage.enemy_approach, 18);
      EXPECT_EQ(h.platform.random().state, before);
    }
  }
}

// Gate 40 of the full catalogue has ten planets. The scripted space key lets the trip end, and
// morale 37 gets 5 plus 40 x 0.1 on arrival, giving 46.
TEST(Hyperspace, ArrivalDrawsThePlanetsRaisesMoraleAndEndsInATurn) {
  VoyageGame h;
  h.open_music();
  Game& g = h.game;
  g.voyage.gate = 40;  // ten planets
  g.stats.morale = 37;
  g.voyage.enemy_cruisers = 2;
  g.danger_music_on = 1;
  g.ui.cursor_row = 7;
  h.keys("space");
  const uint32_t before = h.platform.random().state;

  EXPECT_EQ(hyperspace_travel(g), Scene::AdvanceTurn);

  // The planets take the first fractions after the jump, two per planet in order: radius first,
  // then colour. A replay from the saved state must therefore match all ten entries.
  Random24 replay;
  replay.state = before;
  for (int i = 1; i <= 10; ++i) {
    SCOPED_TRACE(i);
    // The radius lies in 2..13 and the colour in 1..15, each being floor(fraction x n) + a base.
    const double radius = std::floor(static_cast<double>(replay.next()) * 12.0) + 2.0;
    const double colour = std::floor(static_cast<double>(replay.next()) * 15.0) + 1.0;
    EXPECT_EQ(g.planets.planet_radius[i], radius);
    EXPECT_EQ(g.planets.planet_colour[i], colour);
  }
  EXPECT_EQ(g.stats.morale, 46.0f);  // 5 + 40 x 0.1 on top
  EXPECT_EQ(g.ui.cursor_row, 4.0f);
  EXPECT_EQ(g.voyage.enemy_cruisers, 0);
  EXPECT_EQ(g.danger_music_on, 0.0f);

  // The prompt fills rows 24 and 25 in colour 10, and rows 26 and 27 are blanked across the same
  // 27 columns.
  EXPECT_EQ(h.text_at(24, 31, 27), "Hit any key on the command ");
  EXPECT_EQ(h.text_at(25, 31, 27), "console to leave hyperspace");
  EXPECT_EQ(h.text_at(26, 31, 27), std::string(27, ' '));
  EXPECT_EQ(h.text_at(27, 31, 27), std::string(27, ' '));
  EXPECT_EQ(h.fg_at(24, 31), 10);

  // Every loop is stopped in name order before the space music starts looping, so the danger music
  // set on above ends up stopped.
  const std::vector<std::string> expected = {
      "stop data\\m_battle.ogg", "stop data\\m_credits.ogg", "stop data\\m_danger.ogg",
      "stop data\\m_hyper.ogg",  "stop data\\m_orbit.ogg",   "stop data\\m_space.ogg",
      "stop data\\m_title.ogg",  "loop data\\m_space.ogg",
  };
  EXPECT_EQ(h.sound_log(), expected);
}

TEST(Hyperspace, SystemWithoutPlanetsKeepsTheOldEntries) {
  // Each of these gates must leave the planet tables exactly as they were, and must not raise an
  // error box.
  for (int gate : {11, 101, 107}) {  // no planets; empty records; past the tables
    SCOPED_TRACE(gate);
    VoyageGame h;
    Game& g = h.game;
    // Distinct values in every entry, so any overwrite, even with a plausible value, shows up in
    // the comparison.
    for (int i = 1; i <= 10; ++i) {
      g.planets.planet_radius[i] = static_cast<int16_t>(i);
      g.planets.planet_colour[i] = static_cast<int16_t>(15 - i);
    }
    const Planet old = g.planets;
    g.voyage.gate = static_cast<int16_t>(gate);
    h.keys("enter");
    hyperspace_travel(g);
    EXPECT_EQ(g.planets.planet_radius, old.planet_radius);
    EXPECT_EQ(g.planets.planet_colour, old.planet_colour);
    EXPECT_TRUE(h.backend.error_boxes().empty());
  }
}

// The ring grows 0.5 and the box 2 per pass. Only a size that goes above 150 wraps to 0: box 148
// becomes 150 and stays, while ring 150.5 and box 151 both wrap.
TEST(Hyperspace, KeyAlreadyWaitingGivesExactlyOnePassAndIsConsumed) {
  struct Case {
    float ring_before, box_before;
    float ring_after, box_after;
  };
  // The sizes carry over from earlier trips and wrap above 150.
  const Case cases[] = {
      {0, 0, 0.5f, 2},
      {10, 148, 10.5f, 150},
      {150, 149, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ring_before);
    VoyageGame h;
    Game& g = h.game;
    g.voyage.gate = 11;  // no planets: every draw belongs to the tunnel
    g.ring_radius = c.ring_before;
    g.box_radius = c.box_before;
    // Queued before the trip, so the tunnel loop finds a key after its first pass and stops there.
    h.platform.keys().push(KeyCode::from_text("x"));
    const uint32_t before = h.platform.random().state;

    hyperspace_travel(g);

    EXPECT_EQ(g.ring_radius, c.ring_after);
    EXPECT_EQ(g.box_radius, c.box_after);
    EXPECT_TRUE(h.platform.keys().empty());
    // One pass: ray, flash roll, maybe a flash ray, ray, two lines, a ring,
    // maybe a flash ring.
    Random24 replay;
    // The first ray takes two fractions, so the flash roll is the third.
    replay.state = state_after(before, 2);
    // The flash roll falls in 1..10.
    const int flash = static_cast<int>(std::floor(static_cast<double>(replay.next()) * 10.0)) + 1;
    EXPECT_EQ(g.flash_roll, static_cast<float>(flash));
    // For example, flash 1 gives 2 + 1 + 2 + 2 + 8 + 1 = 16 draws, flash 3 gives 15, and flash 5
    // gives 14.
    const int draws = 2 + 1 + (flash <= 2 ? 2 : 0) + 2 + 8 + 1 + (flash == 3 || flash == 4 ? 1 : 0);
    EXPECT_EQ(h.platform.random().state, state_after(before, draws));
  }
}

TEST(Hyperspace, TunnelSizesCarryOverBetweenTrips) {
  VoyageGame h;
  Game& g = h.game;
  g.voyage.gate = 11;
  for (int trip = 1; trip <= 3; ++trip) {
    h.keys("enter");
    hyperspace_travel(g);
    EXPECT_EQ(g.ring_radius, 0.5f * trip);
    EXPECT_EQ(g.box_radius, 2.0f * trip);
  }
}

// Row 16 jumps four systems, so gate 96 becomes 100.
TEST(Hyperspace, JumpFromNinetySixReachesTheLastGateAndTheNextIdlePassWins) {
  VoyageGame h;
  Game& g = h.game;
  g.voyage.gate = 96;
  g.voyage.enemy_approach = 0;
  g.ui.cursor_row = 16;
  g.ui.ui_colour = 3;
  ASSERT_EQ(jump_execution(g), Scene::Hyperspace);
  EXPECT_EQ(g.voyage.gate, 100);

  // Hyperspace, the turn, then the command menu with no key: its first idle
  // pass finds the gate past 99.
  h.keys("enter");
  // Two idle asks let the command menu run its first idle pass. Past that the scripted backend
  // throws, and the catches below end the walk.
  h.backend.set_stop_after_idle_asks(2);
  std::vector<Scene> road;
  Scene s = Scene::Hyperspace;
  try {
    // The ten-step cap keeps a scene that never leads to Exit from looping forever. Each scene is
    // recorded before dispatch, so Win is recorded even when its own dispatch throws.
    while (s != Scene::Exit && road.size() < 10) {
      road.push_back(s);
      s = dispatch(s, g);
    }
  } catch (const ProgramEnded&) {
  } catch (const ScriptFinished&) {
  }
  const std::vector<Scene> expected = {Scene::Hyperspace, Scene::AdvanceTurn, Scene::MainLoop, Scene::Win};
  EXPECT_EQ(road, expected);
}

}  // namespace
}  // namespace fleet
