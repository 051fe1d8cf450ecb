/*
 * Decides which scenes have a screen and routes around those that do not.
 */
#include "fleet/interim.hpp"

namespace fleet::interim {

// Roster, Harvest and AttackScreen report false; every other scene reports true.
bool screen_built(Scene s) {
  switch (s) {
    case Scene::Roster:
    case Scene::Harvest:
    case Scene::AttackScreen:
      return false;
    default:
      return true;
  }
}

Scene new_game_without_name(Game& g) {
  g.voyage.captain_name.clear();
  return Scene::InitialState;
}

Scene end_program_instead(Game& g) { g.p.end_program(); }

}  // namespace fleet::interim
