// A game on the headless backend, for tests.
#pragma once

#include <cmath>
#include <cstdint>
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

// The values a new game starts with, the population fixed instead of drawn.
inline void set_new_game_values(Game& g, int16_t population = 6050) {
  g.voyage.gate = 1;
  g.voyage.enemy_approach = 18;
  g.counts.population = population;
  g.counts.population_ever = population;
  g.counts.population_before_turn = population;
  g.counts.cruisers = 12;
  g.stats = FleetStats{49, 53, 44, 76, 82, 35, 69, 6, 78, 5};
  g.counts.cruiser_progress = 28;
  CrewRoster& c = g.crew;
  c.job_hydroponics = 100;
  c.job_recycling = 900;
  c.job_fleet_repair = 50;
  c.job_cruiser_build = 100;
  c.job_medicine = 50;
  c.job_training = 500;
  c.job_policing = 120;
  c.job_entertainer = 250;
  c.job_navigation = 200;
  c.job_research = 800;
  c.job_spies = 200;
  g.ui.ui_colour = 3;
}

// Makes the generator's next fraction exactly `state` / 2^24, so a test can
// choose what a random draw gives (0 <= state < 2^24).
inline void make_next_random(Platform& p, uint32_t state) {
  constexpr uint32_t kInverseMultiplier = 602453;  // 16598013 × 602453 = 1 mod 2^24
  p.random().state = ((state - 12820163u) * kInverseMultiplier) & 0xFFFFFFu;
}
// The state whose fraction is the smallest not below `r`.
inline uint32_t state_for(double r) { return static_cast<uint32_t>(std::ceil(r * 16777216.0)); }

// The seven music loops, opened from the data folder, so that their stops
// and loops show in the sound log.
inline void open_music(Game& g) {
  for (const SoundTableRow& row : kSoundTable) {
    if (row.music) g.sounds.*row.handle = g.p.open_sound(row.file, row.open_text);
  }
}

}  // namespace fleet::testing
