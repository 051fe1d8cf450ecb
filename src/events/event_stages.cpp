#include "events/events.hpp"

namespace fleet {
// Consumes nothing yet: the pending random event waits for the events work.
Handover random_events(Game&) { return std::nullopt; }
// Consumes nothing yet: no rescue encounter happens until the events work.
void rescue_encounters(Game&) {}
// Consumes nothing yet: no low-statistic warning is shown until the events work.
void low_stat_warnings(Game&) {}
// Consumes nothing yet: neither sabotage nor the spy signal strikes until the events work.
Handover enemy_agent_events(Game&) { return std::nullopt; }
}  // namespace fleet
