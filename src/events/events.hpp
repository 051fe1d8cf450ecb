// Event pass, random events, rescues, warnings, sabotage and spy signal.
#pragma once

#include "fleet/game.hpp"
#include "fleet/scene.hpp"

namespace fleet {

// The stages of the idle pass after the crew balance, in this order. Two of
// them may leave the pass (the surprise attack, the spy signal).
Handover random_events(Game& g);
void rescue_encounters(Game& g);
void low_stat_warnings(Game& g);
Handover enemy_agent_events(Game& g);

}  // namespace fleet
