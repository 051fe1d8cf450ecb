// Manual combat: the fifteen transmission games, one after another until
// the battle ends.
#pragma once

#include "fleet/game.hpp"
#include "fleet/scene.hpp"

namespace fleet {

constexpr int kTransmissionGameCount = 15;

// The chain of games, entered from the "+Cruisers & Manual" launch once its
// battle step has drawn the first game. It leaves only for the battle's end
// (or whatever the battle step hands over to).
Scene transmission_chain(Game& g);

// One whole game: the game itself, the battle step, then the defeat test
// (game 8 shows its reply instead). The chain returns a hand-over at once.
Handover play_transmission_game(Game& g, int number);

// The game up to its effect, before the battle step: set-up, question, the
// typed answer, the attack sound, the effect and the reply.
void answer_transmission(Game& g, int number);

}  // namespace fleet
