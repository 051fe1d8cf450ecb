// Colour choice, title, instructions, captain name and intro, saves, endings.
#pragma once

#include "fleet/game.hpp"
#include "fleet/scene.hpp"

namespace fleet {

Scene choose_ui_colour(Game& g);
Scene title_screen(Game& g);
Scene save_and_quit(Game& g);
Scene game_over_screen(Game& g);
Scene win_screen(Game& g);

}  // namespace fleet
