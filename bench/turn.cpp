// The cost of a turn: the simulation alone, and the whole turn update with
// its panel refresh, report, star map and music on a headless game.
#include <benchmark/benchmark.h>

#include "fleet/fleet.hpp"
#include "panels/panels.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/platform.hpp"

namespace {

using namespace fleet;

struct BenchGame {
  HeadlessBackend backend;
  Platform platform{backend, FLEET_DATA_DIR};
  Game game{platform};
  FleetStats stats;
  CrewRoster crew;
  FleetCounts counts;
  Voyage voyage;

  BenchGame() {
    backend.set_stop_after_idle_asks(-1);
    set_initial_state(game);
    draw_screen_frame(game);
    stats = game.stats;
    crew = game.crew;
    counts = game.counts;
    voyage = game.voyage;
  }

  // Every turn starts from the new game, so a long run does not drift into
  // a dead fleet or an ambush.
  void reset() {
    game.stats = stats;
    game.crew = crew;
    game.counts = counts;
    game.voyage = voyage;
  }
};

void BM_TurnSimulation(benchmark::State& state) {
  BenchGame b;
  for (auto _ : state) {
    b.reset();
    turn_simulation(b.game);
    benchmark::DoNotOptimize(b.game.stats);
  }
}
BENCHMARK(BM_TurnSimulation);

void BM_AdvanceTurn(benchmark::State& state) {
  BenchGame b;
  for (auto _ : state) {
    b.reset();
    benchmark::DoNotOptimize(advance_turn(b.game));
    b.backend.sounds().clear_log();
  }
}
BENCHMARK(BM_AdvanceTurn);

}  // namespace
