// One status refresh of a game with the new-game values: what every
// subsystem pays after each change of state.
#include <benchmark/benchmark.h>

#include "../tests/panels/refresh_fixture.hpp"

namespace {

void BM_RefreshStatusPanels(benchmark::State& state) {
  fleet::testing::HeadlessGame h;
  fleet::testing::set_new_game_values(h.game);
  for (auto _ : state) {
    fleet::refresh_status_panels(h.game);
    benchmark::DoNotOptimize(h.game.counts.free_crew);
  }
}
BENCHMARK(BM_RefreshStatusPanels);

}  // namespace
