#include "fleet/interim.hpp"

namespace fleet::interim {

bool screen_built(Scene s) {
  switch (s) {
    case Scene::SaveAndQuit: return false;
    default: return true;
  }
}

Scene end_program_instead(Game& g) { g.p.end_program(); }

}  // namespace fleet::interim
