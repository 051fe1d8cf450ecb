// Ambush, attack screen, battle engine, transmission games, battle outcome.
#pragma once

#include "fleet/game.hpp"
#include "fleet/scene.hpp"

namespace fleet {

void load_quotes(Game& g);

Scene enemy_ambush(Game& g);
Scene attack_screen(Game& g);

}  // namespace fleet
