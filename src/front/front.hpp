// Colour choice, title, instructions, captain name and intro, saves, endings.
#pragma once

#include "fleet/game.hpp"
#include "fleet/scene.hpp"

namespace fleet {

Scene choose_ui_colour(Game& g);   // -> Title
Scene title_screen(Game& g);       // -> LoadGame, NewGame, Instructions or Credits
Scene show_instructions(Game& g);  // -> Title
Scene new_game(Game& g);           // captain name and intro crawl -> InitialState
Scene save_and_quit(Game& g);     // writes a slot, then ends the program; a failed save asks again
Scene load_game(Game& g);         // -> StartPlay after a whole, valid slot; Title at Esc
Scene game_over_screen(Game& g);  // -> Credits
Scene win_screen(Game& g);        // -> Credits
Scene credits_screen(Game& g);    // -> RestartProgram, or the program ends

// Removes the copies that saves into the three slots left when they were
// cut short.
void remove_stale_save_temporaries(Game& g);

}  // namespace fleet
