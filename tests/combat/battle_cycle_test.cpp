// Ambush, battle, defeat, ambush... has no bound in the game: a thousand
// rounds through the trampoline must leave the stack and the heap as they
// were.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "combat/combat_support.hpp"

namespace fleet {
namespace {

using testing::BattleGame;

// Notes how deep the stack is at every wait (the automatic battle's
// exchanges and the victory's pause wait from inside the screens).
struct DepthBackend : HeadlessBackend {
  uintptr_t deepest = 0, shallowest = UINTPTR_MAX;
  void wait(double seconds, KeyQueue& keys) override {
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    deepest = std::max(deepest, here);
    shallowest = std::min(shallowest, here);
    HeadlessBackend::wait(seconds, keys);
  }
};

TEST(BattleCycle, AThousandDefeatsKeepTheStackAndMemoryFlat) {
  DepthBackend backend;
  Platform platform(backend, testing::source_data_dir());
  Game g(platform);
  backend.set_stop_after_idle_asks(-1);
  testing::set_new_game_values(g);
  g.fuel_per_cruiser = float(0.35);
  open_sounds(g);
  load_quotes(g);
  draw_screen_frame(g);
  g.voyage.enemy_approach = 21;

  const std::vector<Scene> round = {Scene::EnemyAmbush, Scene::AttackScreen, Scene::AutoBattle,
                                    Scene::BattleEnd};
  size_t heap_after_first_rounds = 0;
  uintptr_t depth_range_after_first_round = 0;
  Scene s = Scene::EnemyAmbush;
  for (int cycle = 1; cycle <= 1000; ++cycle) {
    // A fleet with no strength loses every exchange; its losses are made
    // good so the rounds can go on.
    g.counts.population = 6000;
    g.counts.population_ever = 6000;
    g.counts.cruisers = 12;
    g.stats.fleet_condition = 0;
    g.stats.skills = 0;
    g.stats.fuel = 44;
    backend.sounds().clear_log();
    // Any key ends the picture; one cruiser, Auto; Enter after the outcome.
    backend.append_script(parse_key_script("space right down enter enter"));
    for (Scene expected : round) {
      ASSERT_EQ(s, expected) << "round " << cycle;
      s = dispatch(s, g);
    }
    ASSERT_EQ(s, Scene::EnemyAmbush) << "round " << cycle;
    ASSERT_TRUE(backend.script_used_up()) << "round " << cycle;
    ASSERT_EQ(g.voyage.enemy_cruisers, 9);  // the ambush rule at gate 1 once, then kept
    if (cycle == 1) depth_range_after_first_round = backend.deepest - backend.shallowest;
    if (cycle == 10) heap_after_first_rounds = mallinfo2().uordblks;
  }
  EXPECT_EQ(backend.deepest - backend.shallowest, depth_range_after_first_round);
  const size_t heap = mallinfo2().uordblks;
  EXPECT_LT(heap, heap_after_first_rounds + 64 * 1024) << "heap grew from " << heap_after_first_rounds;
}

}  // namespace
}  // namespace fleet
