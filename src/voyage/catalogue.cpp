#include "voyage/voyage.hpp"

namespace fleet {
// Placeholder bodies: replaced by the catalogue work.
void load_star_systems(Game&) {}
bool resource_available(Resource, int) { return false; }
float danger_score(Game&, int) { return 0.0f; }
std::optional<double> yield_factor_of(std::string_view) { return std::nullopt; }
std::string yield_step_down(std::string_view level) { return std::string(level); }
}  // namespace fleet
