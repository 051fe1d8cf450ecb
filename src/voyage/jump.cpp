#include "voyage/voyage.hpp"

namespace fleet {
// Placeholder bodies: replaced by the jump work.
Scene jump_menu(Game&) { return Scene::AdvanceTurn; }
Scene hyperspace_travel(Game&) { return Scene::AdvanceTurn; }
}  // namespace fleet
