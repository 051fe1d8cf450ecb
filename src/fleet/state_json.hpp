// The whole game state as one flat JSON object, for the headless runner and
// for tests that compare a run with values worked out by hand.
#pragma once

#include <string>

#include "fleet/game.hpp"

namespace fleet {

// One key per value under the game's own names ("food", "job_spies",
// "enemy_approach", "mus_space", ...); the planet, star-system and quote
// tables are arrays indexed from 0.
//
// Single-precision values are written with the fewest digits that read back
// as exactly the same float (0.1f as 0.1, 8.0f as 8.0); a value that is not
// finite is written as the string "inf", "-inf" or "nan". Integers are
// written as integers.
//
// Texts are code page 437 bytes: bytes 32..126 are written as themselves
// (quote and backslash escaped), bytes 0..31 as JSON escapes of the byte
// (key codes such as the arrows' leading 0 stay readable), and bytes
// 127..255 as the code page 437 character they show on screen, in UTF-8.
// A name dumped twice is a fault in the list of values and throws
// std::logic_error.
std::string state_json(const Game& g);

}  // namespace fleet
