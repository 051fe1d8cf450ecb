// Pieces shared by the side-panel routines of this folder.
#pragma once

#include <cstdint>

#include "fleet/game.hpp"

namespace fleet {

// The policing cell of the roster-costs box (row 16). Up to
// `last_countdown_gate` it counts "Calc%" up to 99; after that it shows the
// law-and-order gain of the policing crew. The roster and the command screen
// end the countdown at different gates.
void draw_policing_cell(Game& g, int last_countdown_gate);

}  // namespace fleet
