// A battle on the headless backend: a new game with every sound open, the
// quotes read, the command screen drawn; and a backend that shows what the
// screen held at each wait.
#pragma once

#include <string>
#include <vector>

#include "combat/combat.hpp"
#include "fleet/fleet.hpp"
#include "panels/panels.hpp"
#include "test_support.hpp"

namespace fleet::testing {

// Remembers the text rows asked for at the start of every wait.
struct WatchingBackend : HeadlessBackend {
  Platform* platform = nullptr;
  std::vector<int> watched_rows;
  struct Seen {
    double seconds;
    std::vector<std::string> rows;
  };
  std::vector<Seen> waits;

  void wait(double seconds, KeyQueue& keys) override {
    Seen seen{seconds, {}};
    for (int r : watched_rows) seen.rows.push_back(platform->screen_row(r));
    waits.push_back(std::move(seen));
    HeadlessBackend::wait(seconds, keys);
  }
};

struct BattleGame {
  WatchingBackend backend;
  Platform platform;
  Game game;

  BattleGame() : platform(backend, source_data_dir()), game(platform) {
    backend.platform = &platform;
    backend.set_stop_after_idle_asks(-1);
    set_new_game_values(game);
    game.fuel_per_cruiser = float(0.35);
    open_sounds(game);
    load_quotes(game);
    draw_screen_frame(game);
    backend.sounds().clear_log();
  }

  std::string text_at(int r, int c, int length) const { return platform.screen_row(r).substr(c - 1, length); }

  // The sound operations since the last clear, as "play data\win.ogg".
  std::vector<std::string> sounds() {
    std::vector<std::string> out;
    for (const SoundEvent& e : backend.sounds().log()) out.push_back(e.operation + " " + e.name);
    return out;
  }
  void keys(const std::string& script) { backend.append_script(parse_key_script(script)); }
};

}  // namespace fleet::testing
