// Shared set-up of the voyage tests: fixture catalogues and a fleet with the
// values of a new game.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.hpp"
#include "voyage/voyage.hpp"

namespace fleet::testing {

inline std::filesystem::path fixture_dir(const std::string& name) {
  return std::filesystem::path(FLEET_SOURCE_DIR) / "tests" / "voyage" / "fixtures" / name;
}


}  // namespace fleet::testing

namespace fleet::testing {

// A game on the default data folder (for its sounds) with the catalogue of
// a fixture folder.
struct VoyageGame : HeadlessGame {
  explicit VoyageGame(const std::string& catalogue = "full") {
    HeadlessGame reader(fixture_dir(catalogue));
    load_star_systems(reader.game);
    game.systems = reader.game.systems;
    set_new_game_values(game, 6100);
  }

  // The seven music loops, with a clean sound log.
  void open_music() {
    testing::open_music(game);
    backend.sounds().clear_log();
  }

  // The sound log as "operation name" lines.
  std::vector<std::string> sound_log() {
    std::vector<std::string> lines;
    for (const auto& e : backend.sounds().log()) lines.push_back(e.operation + " " + e.name);
    return lines;
  }

  void keys(const std::string& script) { backend.set_script(parse_key_script(script)); }

  uint8_t pixel(int x, int y) const { return platform.page().index[static_cast<std::size_t>(y) * 640 + x]; }
};

// The generator's state after `draws` more fractions.
inline uint32_t state_after(uint32_t state, int draws) {
  Random24 r;
  r.state = state;
  for (int i = 0; i < draws; ++i) r.next();
  return r.state;
}

}  // namespace fleet::testing
