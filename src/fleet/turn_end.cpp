#include "fleet/fleet.hpp"

namespace fleet {
// Placeholder bodies: replaced by the turn-report work.
void print_turn_report(Game&) {}
Scene turn_end(Game&) { return Scene::MainLoop; }
}  // namespace fleet
