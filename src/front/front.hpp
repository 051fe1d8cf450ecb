// Colour choice, title, instructions, captain name and intro, saves, endings.
#pragma once

#include "fleet/game.hpp"
#include "fleet/scene.hpp"

namespace fleet {

Scene choose_ui_colour(Game& g);
Scene title_screen(Game& g);
Scene save_and_quit(Game& g);  // writes a slot, then ends the program
Scene load_game(Game& g);      // -> StartPlay after a whole, valid slot; Title at Esc
Scene game_over_screen(Game& g);
Scene win_screen(Game& g);

}  // namespace fleet
