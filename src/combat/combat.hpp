// Ambush, attack screen, battle engine, transmission games, battle outcome.
#pragma once

#include "fleet/game.hpp"
#include "fleet/scene.hpp"

namespace fleet {

// ---- radio quotes ----
// Reads the hundred quotes of "data\quotes.DAT"; a missing or short file is
// reported once and leaves the entries not read as they were.
void load_quotes(Game& g);
// Prints quote floor(r × 50) + `first` at row 25 from column 31 in colour
// 10: `first` 1 for the fleet's side, 51 for the enemy's.
void print_radio_quote(Game& g, int first);

// ---- enemy strength ----
// What started the battle decides how many enemy cruisers it meets.
enum class StrengthRule { Hunt, SurpriseAttack, SpySignal, Ambush };
// Sets `enemy_cruisers` by the rule's steps; the Hunt and spy-signal rules
// draw one random fraction each.
void set_enemy_strength(Game& g, StrengthRule rule);

// ---- battle engine ----
// The fleet's strength in battle: committed cruisers × (condition + skills),
// never stored.
double fleet_strength(const Game& g);
// One dice roll of an exchange into `attack_roll`: the fleet wins it when the
// roll is at most fleet_strength, each enemy cruiser counting 100 points.
void exchange_roll(Game& g);
// One of two hit sounds, drawn into `sound_pick`.
void own_hit_sound(Game& g);
void enemy_hit_sound(Game& g);
// "Humans: n" and "Zeth-Ul: m" on row 22 around the power bar.
void counts_line(Game& g);
void power_bar(Game& g);
// One battle step: an extreme balance becomes a loss or a kill, the next
// transmission game is drawn, the screen is redrawn. Hands over to the
// ambush (from the star map) or to the battle end (no enemy cruiser left);
// the caller returns that at once.
Handover combat_step_update(Game& g);
// The automatic battle: exchanges until one side has no cruiser left.
Scene auto_battle_exchange(Game& g);

// ---- attack screen ----
// The "Victory%" figure: fleet_strength / (100 × enemy cruisers) × 50,
// truncated; the automatic battle divides by one more. Not a probability.
float victory_figure(const Game& g, bool automatic);
Scene attack_screen(Game& g);
void battle_picture(Game& g);

// ---- ambush and outcome ----
Scene enemy_ambush(Game& g);
Scene battle_end(Game& g);

}  // namespace fleet
