#include "fleet/fleet.hpp"

namespace fleet {
// Placeholder bodies: replaced by the idle-pass work.
void crew_balance(Game&) {}
float navigator_gauge_y(const Game&) { return 90.0f; }
void draw_navigator_gauge(Game&) {}
Handover end_of_pass(Game&) { return std::nullopt; }
}  // namespace fleet
