// Ambush, attack screen, battle engine, transmission games, battle outcome.
#pragma once

#include "fleet/game.hpp"
#include "fleet/scene.hpp"

namespace fleet {

void load_quotes(Game& g);

// What started the battle decides how many enemy cruisers it meets.
enum class StrengthRule { Hunt, SurpriseAttack, SpySignal, Ambush };
// Sets `enemy_cruisers` by the rule's steps; the Hunt and spy-signal rules
// draw one random fraction each.
void set_enemy_strength(Game& g, StrengthRule rule);

Scene enemy_ambush(Game& g);
Scene attack_screen(Game& g);

}  // namespace fleet
