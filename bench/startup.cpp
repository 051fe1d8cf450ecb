// Program start to the first screen that waits for a key, with the star
// systems, the quotes and the forty sounds read from the data folder, on the
// headless backend.
#include <benchmark/benchmark.h>

#include "fleet/fleet.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/platform.hpp"

namespace {

using namespace fleet;

void BM_ProgramStartToFirstKey(benchmark::State& state) {
  for (auto _ : state) {
    HeadlessBackend backend(36000.0);
    // The first ask for a key that finds none ends the run.
    backend.set_stop_after_idle_asks(1);
    Platform platform(backend, FLEET_DATA_DIR);
    Game game(platform);
    try {
      run_game(game);
    } catch (const ScriptFinished&) {
    }
    benchmark::DoNotOptimize(game.sounds.mus_space);
  }
}
BENCHMARK(BM_ProgramStartToFirstKey)->Unit(benchmark::kMillisecond);

}  // namespace
