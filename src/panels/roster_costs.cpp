#include "panels/panels.hpp"

namespace fleet {
// Placeholder body: replaced by the roster-costs work.
void draw_roster_costs_panel(Game&) {}
}  // namespace fleet
