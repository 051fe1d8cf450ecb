// One drawing of the star map: black field, 500 stars, grid, threat bar,
// header and cruisers panel.
#include <benchmark/benchmark.h>

#include "fleet/game.hpp"
#include "panels/panels.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/platform.hpp"

namespace {

void BM_DrawStarMap(benchmark::State& state) {
  fleet::HeadlessBackend backend;
  fleet::Platform platform(backend, FLEET_DATA_DIR);
  fleet::Game g(platform);
  g.ui.ui_colour = 3;
  g.voyage.gate = 1;
  g.voyage.enemy_approach = 12;
  g.voyage.captain_name = "Benchmark";
  g.counts.cruisers = 12;
  for (auto _ : state) {
    auto handover = fleet::draw_star_map(g);
    benchmark::DoNotOptimize(handover);
  }
}
BENCHMARK(BM_DrawStarMap)->Unit(benchmark::kMicrosecond);

}  // namespace
