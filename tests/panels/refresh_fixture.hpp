// A game with the values a new game starts with, on the headless backend.
#pragma once

#include "../test_support.hpp"
#include "panels/panels.hpp"

namespace fleet::testing {

inline void set_new_game_values(Game& g) {
  g.voyage.gate = 1;
  g.voyage.enemy_approach = 18;
  g.counts.population = 6050;
  g.counts.population_ever = 6050;
  g.counts.population_before_turn = 6050;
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

inline int pixel(const HeadlessGame& h, int x, int y) {
  return h.platform.page().index[y * kScreenWidth + x];
}

}  // namespace fleet::testing
