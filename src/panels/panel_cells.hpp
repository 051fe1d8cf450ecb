// Pieces shared by the side-panel routines of this folder.
#pragma once

#include <cstdint>

#include "fleet/game.hpp"

namespace fleet {

// Code page 437 symbols of the resources and statistics.
namespace glyph {
constexpr int kFood = 0x15;
constexpr int kWater = 0x08;
constexpr int kFuel = 0x0F;
constexpr int kMinerals = 0x05;
constexpr int kCondition = 0x9D;
constexpr int kMorale = 0x02;
constexpr int kBiohealth = 0x03;
constexpr int kSkills = 0x01;
constexpr int kLawOrder = 0x14;
constexpr int kScience = 0xE4;
constexpr int kDoubleHorizontal = 0xCD;
}  // namespace glyph

// The policing cell of the roster-costs box (row 16). Up to
// `last_countdown_gate` it counts "Calc%" up to 99; after that it shows the
// law-and-order gain of the policing crew. The roster and the command screen
// end the countdown at different gates.
void draw_policing_cell(Game& g, int last_countdown_gate);

}  // namespace fleet
