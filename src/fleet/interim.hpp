// Roads that stand in for screens not built yet. Each later screen takes its
// line out of here: `screen_built` and the dispatch entries in run_game.cpp.
#pragma once

#include "fleet/game.hpp"
#include "fleet/scene.hpp"

namespace fleet::interim {

// Commands whose screen does not exist yet do nothing at all when chosen.
bool screen_built(Scene s);

// Until the captain-name screen exists: an empty captain name, and straight
// into a new game.
Scene new_game_without_name(Game& g);

// Until the ambush and the ending screens exist, reaching one ends the program.
Scene end_program_instead(Game& g);

}  // namespace fleet::interim
