#include "fleet/fleet.hpp"

namespace fleet {
// Placeholder bodies: replaced by the turn-simulation work.
Scene advance_turn(Game&) { return Scene::MainLoop; }
void turn_simulation(Game&) {}
void event_rolls(Game&) {}
}  // namespace fleet
