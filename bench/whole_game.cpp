// Whole turns, harvests and battles through the headless backend: each one
// runs the game's own screens on scripted keys, from the key that starts it
// to the screen it hands over to, with the drawing, the panel refreshes and
// the random draws of a real game.
#include <benchmark/benchmark.h>

#include <set>
#include <string>

#include "combat/combat.hpp"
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
  Game start{platform};

  BenchGame() {
    // A screen that waits for a key the script does not hold ends the run
    // (and the benchmark reports it) instead of waiting for ever.
    backend.set_stop_after_idle_asks(50);
    // Program start and the loading step, then a new game in the first
    // accent colour, with the command screen drawn.
    program_start(game);
    restart_program(game);
    game.ui.ui_colour = 3;
    set_initial_state(game);
    game.voyage.enemy_approach = 0;  // no ambush in the middle of a benchmark
    start_play(game);
    copy_values(start, game);
  }

  // Every round starts from the same fleet, so a long run does not drift
  // into a dead fleet or an ambush.
  static void copy_values(Game& to, const Game& from) {
    to.stats = from.stats;
    to.crew = from.crew;
    to.counts = from.counts;
    to.voyage = from.voyage;
    to.systems = from.systems;
    to.planets = from.planets;
    to.triggers = from.triggers;
    to.ui = from.ui;
    to.combat = from.combat;
    to.gains = from.gains;
  }
  void reset() { copy_values(game, start); }

  // Runs screens from `s` on `keys` until one of `until` is next.
  bool run(Scene s, const std::string& keys, std::initializer_list<Scene> until) {
    backend.set_script(parse_key_script(keys));
    const std::set<Scene> stop(until);
    try {
      do {
        s = dispatch(s, game);
      } while (!stop.count(s) && s != Scene::Exit);
    } catch (const ScriptFinished&) {
      return false;
    }
    backend.sounds().clear_log();
    return true;
  }
};

// "Wait..." chosen on the command menu, then the whole turn update.
void BM_WaitTurn(benchmark::State& state) {
  BenchGame b;
  for (auto _ : state) {
    b.reset();
    b.game.ui.cursor_row = 16;
    if (!b.run(Scene::MainLoop, "enter", {Scene::MainLoop, Scene::Harvest})) {
      state.SkipWithError("the turn did not come back to the command menu");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WaitTurn)->Unit(benchmark::kMicrosecond);

// A harvest of minerals by three cruisers at Sol: the screen, the results
// box, Enter, the turn, and the screen opening again.
void BM_Harvest(benchmark::State& state) {
  BenchGame b;
  for (auto _ : state) {
    b.reset();
    if (!b.run(Scene::Harvest, "right right right enter enter", {Scene::Harvest, Scene::MainLoop})) {
      state.SkipWithError("the harvest did not come back to its screen");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Harvest)->Unit(benchmark::kMicrosecond);

// An automatic battle of six cruisers against three: the attack screen, the
// exchanges, the outcome and Enter, up to the turn after a victory or the
// next ambush after a defeat.
void BM_AutoBattle(benchmark::State& state) {
  BenchGame b;
  for (auto _ : state) {
    b.reset();
    b.game.voyage.enemy_cruisers = 3;
    if (!b.run(Scene::AttackScreen, "right right right right right right down enter enter",
               {Scene::AdvanceTurn, Scene::EnemyAmbush, Scene::GameOver, Scene::MainLoop})) {
      state.SkipWithError("the battle did not end");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AutoBattle)->Unit(benchmark::kMicrosecond);

}  // namespace
