// Roads that stand in for screens not built yet. Each later screen takes its
// line out of here: `screen_built` and the dispatch entries in run_game.cpp.
#pragma once

#include "fleet/game.hpp"
#include "fleet/scene.hpp"

namespace fleet::interim {

// Commands whose screen does not exist yet do nothing at all when chosen.
bool screen_built(Scene s);

// Until a screen exists, reaching it ends the program.
Scene end_program_instead(Game& g);

}  // namespace fleet::interim
