// The tail of every pass of the command menu that stays on the screen: the
// crew is balanced against the population, and the pass ends with the
// navigator gauge and the tests for the end of the game.
#include "fleet/fleet.hpp"
#include "panels/panels.hpp"

namespace fleet {

void crew_balance(Game& g) {
  recount_free_crew(g);
  if (g.counts.free_crew < 0) {
    // The panels are not redrawn for this cruiser until the refresh below.
    drop_uncrewed_cruiser(g);
    cut_crew_deficit(g, true);
    refresh_status_panels(g);
  }
  if (drop_uncrewed_cruiser(g)) refresh_status_panels(g);
}

float navigator_gauge_y(const Game& g) {
  const CrewRoster& c = g.crew;
  const FleetStats& s = g.stats;
  float y = static_cast<float>(
      (double(c.job_navigation) + double(s.science) * 6.0 + double(s.skills) * 3.0 + double(s.morale)) /
          5.35 +
      90.0);
  if (y > 275) y = 275;
  // Without navigators the bar stands at full height, whatever the cap said.
  if (c.job_navigation == 0) y = 90;
  return y;
}

void draw_navigator_gauge(Game& g) {
  g.ui.gauge_y = navigator_gauge_y(g);
  g.p.draw_line(171, g.ui.gauge_y, 175, 275, g.ui.ui_colour, LineKind::FilledBox);
  g.p.draw_line(171, 90, 175, double(g.ui.gauge_y) - 1.0, 0, LineKind::FilledBox);
}

Handover end_of_pass(Game& g) {
  draw_navigator_gauge(g);
  // An empty fleet loses even when it has just reached the last gate.
  if (g.counts.population < 1) return Scene::GameOver;
  if (g.voyage.gate > 99) return Scene::Win;
  return std::nullopt;
}

}  // namespace fleet
