// The second half of a turn: the change markers beside the Resources/Stats
// panel, then the way back to the command menu (or into the ambush or the
// harvest that goes on).
#include <array>

#include "fleet/fleet.hpp"
#include "panels/panels.hpp"

namespace fleet {

namespace {

struct ChangeMarker {
  int row;
  float FleetStats::*value;
  float TurnReport::*before;
  // The condition's reference reaches back to before the last jump, so the
  // jump's damage shows in this turn's marker.
  bool before_last_jump;
};

constexpr std::array<ChangeMarker, 10> kChangeMarkers{{
    {2, &FleetStats::food, &TurnReport::food_before, false},
    {4, &FleetStats::water, &TurnReport::water_before, false},
    {6, &FleetStats::fuel, &TurnReport::fuel_before, false},
    {8, &FleetStats::minerals, &TurnReport::minerals_before, false},
    {10, &FleetStats::fleet_condition, &TurnReport::condition_before, true},
    {12, &FleetStats::morale, &TurnReport::morale_before, false},
    {14, &FleetStats::biohealth, &TurnReport::biohealth_before, false},
    {16, &FleetStats::skills, &TurnReport::skills_before, false},
    {18, &FleetStats::law_order, &TurnReport::law_before, false},
    {20, &FleetStats::science, &TurnReport::science_before, false},
}};

constexpr int kMarkerColumn = 17;
constexpr int kSpecks = 500;

// Overwrites the leading blank (or minus) of the figure just printed.
void print_sign(Game& g, int row, int column, const char* sign) {
  g.p.set_text_cursor(row, column);
  g.p.print_text(sign, true);
}

}  // namespace

void print_turn_report(Game& g) {
  auto& p = g.p;
  p.set_text_colour(g.ui.ui_colour == 4 ? 5 : 4);

  const int deaths = int(g.counts.population_before_turn) - int(g.counts.population);
  p.set_text_cursor(2, 74);
  p.print_text(format_integer(deaths) + " ", true);
  print_sign(g, 2, 74, "-");

  for (const ChangeMarker& marker : kChangeMarkers) {
    const double value = g.stats.*marker.value;
    double reference = g.report.*marker.before;
    if (marker.before_last_jump) reference -= double(g.report.hull_change);
    p.set_text_cursor(marker.row, kMarkerColumn);
    p.print_text(format_integer(static_cast<long long>(round_to_integer(reference - value))) + " ", true);
    if (value > reference) print_sign(g, marker.row, kMarkerColumn, "+");
    if (value < reference) print_sign(g, marker.row, kMarkerColumn, "-");
    // The jump's damage is reported once.
    if (marker.before_last_jump) g.report.hull_change = 0;
  }
}

Scene turn_end(Game& g) {
  auto& p = g.p;
  // Mend the frame beside the star map and the help box, where the screens
  // of the turn may have printed over it.
  p.set_text_colour(g.ui.ui_colour);
  const std::string single_bar = p.char_string(0xBA);
  const std::string double_bar = single_bar + single_bar;
  p.print_at(22, 60, single_bar);
  for (int row : {24, 25, 26}) p.print_at(row, 59, double_bar);

  if (Handover next = draw_star_map(g)) return *next;

  // A badly damaged fleet: black specks all over the screen.
  if (g.stats.fleet_condition <= 20) scatter_black_specks(g, kSpecks);

  // A harvest goes on turn after turn until its screen is left by "Menu";
  // its screen keeps the orbit music.
  if (g.voyage.harvest_cruisers > 0) return Scene::Harvest;

  start_danger_music_once(g);
  return Scene::MainLoop;
}

}  // namespace fleet
