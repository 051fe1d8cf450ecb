// Star-system catalogue, harvesting, jump menu, jump and hyperspace.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fleet/game.hpp"
#include "fleet/scene.hpp"

namespace fleet {

void load_star_systems(Game& g);

enum class Resource { Minerals, Fuel, Food, Water };
bool resource_available(Resource resource, int code);
float danger_score(Game& g, int system);
// The yield factor of a level text (exact comparison); nullopt for none.
std::optional<double> yield_factor_of(std::string_view level);
// The level a harvest leaves behind; other texts stay as they are.
std::string yield_step_down(std::string_view level);

Scene harvest_screen(Game& g);
Scene jump_menu(Game& g);
Scene hyperspace_travel(Game& g);

}  // namespace fleet
