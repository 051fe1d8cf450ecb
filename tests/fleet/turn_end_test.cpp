/*
 * Tests the turn end on a headless game: the frame mended in the accent colour, black specks on a
 * badly damaged fleet, the danger music, and which scene follows. Each test builds a fresh game
 * with turn_ending_game, changes a few fields, calls turn_end and then reads screen cells, pixels,
 * the generator state or the sound backend's log. The speck test runs two games from the same
 * generator state that differ only in fleet condition. Any pixel that differs between them can
 * then be laid at the speck step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fleet/fleet.hpp"
#include "panels/refresh_fixture.hpp"

namespace fleet::testing {
namespace {

// Wraps one character code in a string so it can be compared with what text_at returns for a
// single cell.
std::string g1(int code) { return std::string(1, static_cast<char>(code)); }

// A game at the end of a quiet turn: no harvest, the threat low.
std::unique_ptr<HeadlessGame> turn_ending_game() {
  auto h = std::make_unique<HeadlessGame>();
  set_new_game_values(h->game);
  // A threat of 10 is below the 15 at which the music cases start the danger loop and below the 21
  // that brings the ambush.
  h->game.voyage.enemy_approach = 10;
  return h;
}

TEST(TurnEnd, MendsTheFrameInTheAccentColour) {
  auto h = turn_ending_game();
  h->game.ui.ui_colour = 11;
  EXPECT_EQ(turn_end(h->game), Scene::MainLoop);
  // Row 22 is checked as one cell at column 60, while rows 24 to 26 are checked as a pair at
  // columns 59 and 60; every one of these cells must carry colour 11.
  EXPECT_EQ(h->text_at(22, 60, 1), g1(0xBA));
  EXPECT_EQ(h->fg_at(22, 60), 11);
  for (int row : {24, 25, 26}) {
    EXPECT_EQ(h->text_at(row, 59, 2), g1(0xBA) + g1(0xBA)) << row;
    EXPECT_EQ(h->fg_at(row, 59), 11) << row;
    EXPECT_EQ(h->fg_at(row, 60), 11) << row;
  }
}

// Both games run the same turn end from the same generator state; only the
// condition differs, so every pixel that differs is a speck.
struct SpeckRun {
  // Owns the finished game so its pixels can be compared after both runs are done.
  std::unique_ptr<HeadlessGame> game;
  // The generator state right after turn_end, used to count how many draws the run made.
  uint32_t state_after = 0;
};

SpeckRun run_turn_end(float condition) {
  SpeckRun run{turn_ending_game()};
  HeadlessGame& h = *run.game;
  h.game.stats.fleet_condition = condition;
  // Filling the whole 640 by 480 screen with colour 7 makes any black speck a changed pixel.
  h.platform.draw_line(0, 0, 639, 479, 7, LineKind::FilledBox);
  // Both runs seed the same state, so every draw before the speck step matches between them.
  h.platform.random().state = 4242;
  EXPECT_EQ(turn_end(h.game), Scene::MainLoop);
  run.state_after = h.platform.random().state;
  return run;
}

TEST(TurnEnd, SpecksOnABadlyDamagedFleet) {
  // 20 and 21 sit on either side of the speck step's condition test, so only the damaged run draws
  // specks.
  SpeckRun damaged = run_turn_end(20);
  SpeckRun sound = run_turn_end(21);

  // Exactly 1000 more draws: 500 specks of two draws each.
  Random24 expected{sound.state_after};
  // Landing on the damaged run's state after 1000 more draws from the sound run's end shows that
  // the speck step adds exactly 1000 draws and comes after all the others.
  for (int i = 0; i < 1000; ++i) expected.next();
  EXPECT_EQ(damaged.state_after, expected.state);

  // The speck centres, y drawn before x.
  Random24 draws{sound.state_after};
  std::vector<std::pair<int, int>> centres, swapped;
  for (int i = 0; i < 500; ++i) {
    const float first = draws.next();
    const float second = draws.next();
    // The second draw gives x and the first gives y; with first 0.5 and second 0.25 the centre is
    // x 161, y 241, while the swapped order would give x 321, y 121.
    centres.emplace_back(int(std::floor(second * 640.0)) + 1, int(std::floor(first * 480.0)) + 1);
    swapped.emplace_back(int(std::floor(first * 640.0)) + 1, int(std::floor(second * 480.0)) + 1);
  }
  // Accepts a pixel that lies within one of a centre on both axes, so a 3 by 3 block around it.
  auto near_one_of = [](const std::vector<std::pair<int, int>>& points, int x, int y) {
    for (const auto& [cx, cy] : points) {
      if (std::abs(cx - x) <= 1 && std::abs(cy - y) <= 1) return true;
    }
    return false;
  };

  int changed = 0, explained_by_swapped = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (pixel(*damaged.game, x, y) == pixel(*sound.game, x, y)) continue;
      ++changed;
      // Every changed pixel must be black and lie next to some centre drawn in y-then-x order.
      EXPECT_EQ(pixel(*damaged.game, x, y), 0) << x << "," << y;
      EXPECT_TRUE(near_one_of(centres, x, y)) << x << "," << y;
      if (near_one_of(swapped, x, y)) ++explained_by_swapped;
    }
  }
  // More than 500 changed pixels means the 500 specks cover more than one pixel each on average.
  EXPECT_GT(changed, 500);
  // If x were drawn first, most changed pixels would lie near the swapped centres, so fewer than
  // half confirms the order.
  EXPECT_LT(explained_by_swapped, changed / 2);
}

// Counts the "loop" operations on one file in the sound log since it was last cleared.
int loops_of(HeadlessGame& h, const std::string& file) {
  int n = 0;
  for (const SoundEvent& e : h.backend.sounds().log()) {
    if (e.operation == "loop" && e.name == file) ++n;
  }
  return n;
}

struct MusicCase {
  const char* name;
  int16_t enemy_approach;
  float danger_music_on;
  int16_t harvest_cruisers;
  Scene next;
  int danger_loops;
  float danger_music_on_after;
};

TEST(TurnEnd, HarvestResumeAndDangerMusic) {
  // A threat of 14 stays quiet and 15 starts the loop. At 20 with the music already on, no new
  // loop starts and the flag stays 1. With 3 harvest cruisers the next scene is Harvest and the
  // danger loop is not started.
  const MusicCase cases[] = {
      {"quiet", 14, 0, 0, Scene::MainLoop, 0, 0},
      {"danger starts", 15, 0, 0, Scene::MainLoop, 1, 1},
      {"danger already on", 20, 1, 0, Scene::MainLoop, 0, 1},
      // A harvest keeps its own music.
      {"harvest goes on", 15, 0, 3, Scene::Harvest, 0, 0},
  };
  for (const MusicCase& c : cases) {
    auto h = turn_ending_game();
    Game& g = h->game;
    open_music(g);
    // Without the danger handle the loop counts below would show nothing about turn_end.
    ASSERT_NE(g.sounds.mus_danger, 0u) << "the data folder lacks the danger loop";
    // Clearing after open_music leaves only the operations that turn_end makes in the log.
    h->backend.sounds().clear_log();
    g.voyage.enemy_approach = c.enemy_approach;
    g.danger_music_on = c.danger_music_on;
    g.voyage.harvest_cruisers = c.harvest_cruisers;
    EXPECT_EQ(turn_end(g), c.next) << c.name;
    EXPECT_EQ(loops_of(*h, "data\\m_danger.ogg"), c.danger_loops) << c.name;
    EXPECT_EQ(g.danger_music_on, c.danger_music_on_after) << c.name;
    // When danger starts, its loop must be the last sound operation, so nothing plays over it.
    if (c.danger_loops > 0) {
      const auto& log = h->backend.sounds().log();
      ASSERT_FALSE(log.empty());
      EXPECT_EQ(log.back().operation, "loop") << c.name;
      EXPECT_EQ(log.back().name, "data\\m_danger.ogg") << c.name;
    }
  }
}

TEST(TurnEnd, TheAmbushTakesOverFromTheStarMap) {
  auto h = turn_ending_game();
  Game& g = h->game;
  // A threat of 21 wins over the 3 harvest cruisers: the scene is EnemyAmbush rather than Harvest,
  // and the danger flag is left at 0.
  g.voyage.enemy_approach = 21;
  g.voyage.harvest_cruisers = 3;
  EXPECT_EQ(turn_end(g), Scene::EnemyAmbush);
  EXPECT_EQ(g.danger_music_on, 0);
}

}  // namespace
}  // namespace fleet::testing
