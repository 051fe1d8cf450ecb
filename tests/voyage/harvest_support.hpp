// Shared set-up of the harvest tests: a fleet of a new game at the home
// system of the fixture catalogue, with its planets and sounds.
#pragma once

#include <optional>
#include <string>

#include "fleet/fleet.hpp"
#include "voyage_support.hpp"

namespace fleet::testing {

struct HarvestGame : VoyageGame {
  HarvestGame() {
    set_home_planets(game);
    game.fuel_per_cruiser = 0.35f;
    for (const SoundTableRow& row : kSoundTable)
      game.sounds.*row.handle = game.p.open_sound(row.file, row.open_text);
    backend.sounds().clear_log();
  }

  // Opens the harvest screen and runs it on a key script; nullopt when the
  // screen is still open after the script.
  std::optional<Scene> run(const std::string& script) {
    keys(script);
    backend.set_stop_after_idle_asks(2);
    try {
      return harvest_screen(game);
    } catch (const ScriptFinished&) {
      return std::nullopt;
    }
  }

  int count_sounds(const std::string& line) {
    int n = 0;
    for (const auto& l : sound_log()) n += l == line;
    return n;
  }
};

inline std::string repeat_key(const std::string& key, int times) {
  std::string script;
  for (int i = 0; i < times; ++i) script += key + " ";
  return script;
}

}  // namespace fleet::testing
