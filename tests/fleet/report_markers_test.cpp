/*
 * Checks the change markers that print_turn_report writes at column 17 of each stat row, and the
 * deaths marker at row 2, column 74. Each test starts from set_unchanged_turn, where every marker
 * reads " 0 ", and then moves one before-value or current value. The member-pointer table kRows
 * lets the same loops set, change and check any of the ten stats without naming each field.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "fleet/fleet.hpp"
#include "panels/refresh_fixture.hpp"

namespace fleet::testing {
namespace {

// Report row of one stat, with pointers to its current value in FleetStats and its saved value in
// TurnReport.
struct MarkerRow {
  int row;
  float FleetStats::*value;
  float TurnReport::*before;
};

constexpr std::array<MarkerRow, 10> kRows{{
    {2, &FleetStats::food, &TurnReport::food_before},
    {4, &FleetStats::water, &TurnReport::water_before},
    {6, &FleetStats::fuel, &TurnReport::fuel_before},
    {8, &FleetStats::minerals, &TurnReport::minerals_before},
    {10, &FleetStats::fleet_condition, &TurnReport::condition_before},
    {12, &FleetStats::morale, &TurnReport::morale_before},
    {14, &FleetStats::biohealth, &TurnReport::biohealth_before},
    {16, &FleetStats::skills, &TurnReport::skills_before},
    {18, &FleetStats::law_order, &TurnReport::law_before},
    {20, &FleetStats::science, &TurnReport::science_before},
}};

// A game whose turn changed nothing.
void set_unchanged_turn(Game& g) {
  set_new_game_values(g);
  // Copying each current value into its before-field makes every change exactly zero.
  for (const MarkerRow& r : kRows) g.report.*r.before = g.stats.*r.value;
}

struct MarkerCase {
  int index;  // into kRows
  float before;
  float after;
  const char* marker;
};

TEST(ReportMarkers, SignAndRoundedSize) {
  // The marker is the change rounded half to even, carrying the sign of the unrounded change. So
  // 0.4 shows +0, -0.4 shows -0 and 12.5 shows +12, and only an exact 0 has a blank sign.
  const MarkerCase cases[] = {
      {0, 49.0f, 47.5f, "-2 "},  // 1.5 rounds to 2
      {0, 50.5f, 47.5f, "-3 "}, {1, 10, 13, "+3 "},
      {2, 44, 44, " 0 "},       {3, 10, 10.4f, "+0 "},  // a change that rounds to 0 keeps its sign
      {5, 35, 34.6f, "-0 "},    {9, 5, 17.5f, "+12 "},  // 12.5 rounds to even
      {8, 78, 0, "-78 "},
  };
  for (const MarkerCase& c : cases) {
    HeadlessGame h;
    Game& g = h.game;
    set_unchanged_turn(g);
    const MarkerRow& r = kRows[c.index];
    g.report.*r.before = c.before;
    g.stats.*r.value = c.after;
    print_turn_report(g);
    EXPECT_EQ(h.text_at(r.row, 17, int(std::string(c.marker).size())), c.marker)
        << "row " << r.row << ": " << c.before << " to " << c.after;
    // Every other row must still show " 0 ", so each case moves one marker only.
    for (const MarkerRow& other : kRows) {
      if (other.row != r.row) {
        EXPECT_EQ(h.text_at(other.row, 17, 3), " 0 ") << "row " << other.row;
      }
    }
  }
}

TEST(ReportMarkers, AJumpsHullDamageCountsInTheNextReportOnly) {
  HeadlessGame h;
  Game& g = h.game;
  set_unchanged_turn(g);
  // The jump took 12 (82 to 70), the turn one more.
  g.report.hull_change = -12;
  g.report.condition_before = 70;
  g.stats.fleet_condition = 69;
  print_turn_report(g);
  EXPECT_EQ(h.text_at(10, 17, 4), "-13 ");
  EXPECT_EQ(g.report.hull_change, 0);

  g.report.condition_before = 69;
  print_turn_report(g);
  EXPECT_EQ(h.text_at(10, 17, 4), " 0  ");
}

TEST(ReportMarkers, DeathsAndColours) {
  for (int16_t accent : {3, 4, 12}) {
    HeadlessGame h;
    Game& g = h.game;
    set_unchanged_turn(g);
    g.ui.ui_colour = accent;
    g.counts.population_before_turn = 6050;
    g.counts.population = 6038;
    g.report.food_before = 60;
    print_turn_report(g);
    EXPECT_EQ(h.text_at(2, 74, 4), "-12 ");
    // Deaths, 6050 to 6038, show as -12. This marker and the stat markers at column 18 use colour
    // 4, or 5 when the accent colour is 4 itself.
    const int colour = accent == 4 ? 5 : 4;
    EXPECT_EQ(h.fg_at(2, 74), colour) << accent;
    EXPECT_EQ(h.fg_at(2, 75), colour) << accent;
    for (const MarkerRow& r : kRows) EXPECT_EQ(h.fg_at(r.row, 18), colour) << "row " << r.row;
  }
}

}  // namespace
}  // namespace fleet::testing
