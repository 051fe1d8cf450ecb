#include "events/events.hpp"

namespace fleet {
// Placeholder bodies: replaced by the idle-pass work.
Handover random_events(Game&) { return std::nullopt; }
void rescue_encounters(Game&) {}
void low_stat_warnings(Game&) {}
Handover enemy_agent_events(Game&) { return std::nullopt; }
}  // namespace fleet
