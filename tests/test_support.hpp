// A game on the headless backend, for tests.
#pragma once

#include <filesystem>
#include <string>

#include "fleet/game.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/platform.hpp"

namespace fleet::testing {

inline std::filesystem::path source_data_dir() { return FLEET_DATA_DIR; }

struct HeadlessGame {
  HeadlessBackend backend;
  Platform platform;
  Game game;

  explicit HeadlessGame(const std::filesystem::path& data = source_data_dir(), double clock = 0.0)
      : backend(clock), platform(backend, data), game(platform) {
    // Unit tests poll freely; a run ends only when a test asks for it.
    backend.set_stop_after_idle_asks(-1);
  }

  // One text row (1..30) as 80 code page 437 bytes, as last printed.
  std::string row(int r) const { return platform.screen_row(r); }
  // `length` characters of row `r` from column `c` (both from 1).
  std::string text_at(int r, int c, int length) const { return row(r).substr(c - 1, length); }
  int fg_at(int r, int c) const { return platform.page().cell(r, c).fg; }
};

}  // namespace fleet::testing
