// The enemy ambush: the strength rule at its threshold, the attack picture
// and its frame counter, the strike and the road to game over; and the
// quotes it is read with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "combat/combat_support.hpp"
#include "scratch_folder.hpp"

namespace fleet {
namespace {

using testing::BattleGame;
using testing::HeadlessGame;

// Palette index of pixel (x, y), with rows stored one after another. The offset is computed in
// size_t.
int pixel(const Page& page, int x, int y) { return page.index[size_t(y) * size_t(page.width) + size_t(x)]; }

TEST(Ambush, StrikesThePopulationOrEndsTheGame) {
  struct Case {
    int16_t population;
    Scene next;
    int16_t after;
  } cases[] = {
      {250, Scene::AttackScreen, 125},  // nearest(225) − 100
      {255, Scene::AttackScreen, 130},  // nearest(229.5) = 230
      {249, Scene::GameOver, 249},
      {6050, Scene::AttackScreen, 5345},
  };
  // The strike keeps 90 % of the population, rounded, less 100: 6050 becomes 5445 − 100 = 5345. A
  // population of 250 is the lowest that is struck; 249 ends the game and is left as it is.
  for (const auto& c : cases) {
    BattleGame b;
    Game& g = b.game;
    g.counts.population = c.population;
    g.counts.population_ever = 9000;
    // A scripted key ends the attack picture, so enemy_ambush returns.
    b.keys("enter");
    EXPECT_EQ(enemy_ambush(g), c.next) << c.population;
    EXPECT_EQ(g.counts.population, c.after) << c.population;
  }
}

TEST(Ambush, TheStrikeOnStocksAndStatistics) {
  BattleGame b;
  Game& g = b.game;
  g.counts.population = 6050;
  g.counts.population_ever = 6050;
  g.voyage.enemy_approach = 21;
  b.keys("enter");
  ASSERT_EQ(enemy_ambush(g), Scene::AttackScreen);
  const FleetStats& s = g.stats;
  // Each expected value is cast to float, like the stored field, so the comparison can be exact.
  EXPECT_EQ(s.food, float(49 * 0.6));
  EXPECT_EQ(s.water, float(53 * 0.6));
  EXPECT_EQ(s.minerals, float(76 * 0.6));
  EXPECT_EQ(s.morale, float(35 * 0.5));
  EXPECT_EQ(s.fleet_condition, float(82 * 0.7));
  EXPECT_EQ(s.biohealth, float(69 * 0.7));
  EXPECT_EQ(s.law_order, float(78 * 0.7));
  EXPECT_EQ(s.fuel, 44);
  EXPECT_EQ(g.voyage.enemy_approach, 15);
  EXPECT_EQ(g.counts.cruiser_progress, 0);  // −200, then clamped by the refresh
}

TEST(Ambush, TheAmbushRuleOnlyWhenTheEnemyIsClose) {
  struct Case {
    int16_t threat;
    int16_t enemy_after;
  } cases[] = {
      {19, 6},   // kept: set by the surprise attack or left by a lost battle
      {20, 10},  // recomputed: after a lost battle too
      {21, 10},
  };
  // The rule applies from a threat of 20 up: at 19 the six cruisers stay, and at 20 and 21 they
  // are replaced.
  for (const auto& c : cases) {
    BattleGame b;
    Game& g = b.game;
    g.voyage.gate = 25;
    g.crew.job_spies = 300;  // nearest(12.5) − nearest(2.5) = 10
    g.voyage.enemy_cruisers = 6;
    g.voyage.enemy_approach = c.threat;
    b.keys("enter");
    ASSERT_EQ(enemy_ambush(g), Scene::AttackScreen);
    EXPECT_EQ(g.voyage.enemy_cruisers, c.enemy_after) << c.threat;
  }
}

TEST(Ambush, SoundsInTheirOrder) {
  BattleGame b;
  Game& g = b.game;
  b.keys("enter");
  ASSERT_EQ(enemy_ambush(g), Scene::AttackScreen);
  const std::vector<std::string> expected = {
      "play data\\zeth1.ogg",    "loop data\\attack1.ogg",   "loop data\\attack2.ogg",
      "stop data\\attack1.ogg",  "stop data\\attack2.ogg",   "stop data\\zeth1.ogg",
      "stop data\\zeth2.ogg",    "stop data\\m_battle.ogg",  "stop data\\m_danger.ogg",
      "stop data\\m_hyper.ogg",  "stop data\\m_orbit.ogg",   "stop data\\m_space.ogg",
      "loop data\\m_battle.ogg", "play data\\cleansing.ogg",
  };
  // Compared as one vector, which checks both the set of play, loop and stop commands and their
  // order.
  EXPECT_EQ(b.sounds(), expected);
}

TEST(Ambush, HelpRowsAndTheFrameCounter) {
  struct Case {
    const char* what;
    int16_t frames_before;
    const char* keys;
    int16_t frames_after;
    bool blackout;
  } cases[] = {
      {"a key at the first ask: one frame", 10, "enter", 11, false},
      {"two asks without a key: three frames", 10, "wait:0.05 wait:0.05 space", 13, false},
      {"the 200th frame blacks out and wraps", 199, "enter", 0, true},
      {"the count goes on past the wrap", 198, "wait:0.05 wait:0.05 enter", 1, true},
  };
  // Each ask without a key adds a frame, and the answered ask adds one more, so two waits take 10
  // to 13. Counting from 199, the 200th frame blacks out the ship and wraps to 0; from 198, three
  // frames give 199, 0, 1.
  for (const auto& c : cases) {
    BattleGame b;
    Game& g = b.game;
    g.beam_frames = c.frames_before;
    // Paint the inside of the ship outline so a blackout shows.
    g.p.draw_line(305, 175, 315, 182, 7, LineKind::FilledBox);
    b.keys(c.keys);
    ASSERT_EQ(enemy_ambush(g), Scene::AttackScreen) << c.what;
    EXPECT_EQ(g.beam_frames, c.frames_after) << c.what;
    // The pixel lies inside the box painted above, so it reads 0 only where the blackout drew over
    // it.
    EXPECT_EQ(pixel(b.platform.page(), 310, 180) == 0, c.blackout) << c.what;
    EXPECT_TRUE(b.backend.script_used_up()) << c.what;
  }

  BattleGame b;
  b.keys("enter");
  enemy_ambush(b.game);
  EXPECT_EQ(b.text_at(24, 31, 27), "Hit any key on the command ");
  EXPECT_EQ(b.text_at(27, 31, 27), "Zeth-Ul attacks.           ");
  EXPECT_EQ(b.platform.page().cell(25, 31).fg, 10);
  // Later drawing is unrotated at one pixel per unit.
  EXPECT_EQ(b.platform.page().path_angle, 0);
  EXPECT_EQ(b.platform.page().path_scale, 1);
}

// A key pressed before the ambush ends the picture after its first frame and
// is used up by it.
TEST(Ambush, AKeyAlreadyWaitingGivesOneFrame) {
  BattleGame b;
  Game& g = b.game;
  g.beam_frames = 50;
  // Pushed straight into the key queue, so it is waiting before the ambush begins.
  b.platform.keys().push(KeyCode::from_text("x"));
  ASSERT_EQ(enemy_ambush(g), Scene::AttackScreen);
  EXPECT_EQ(g.beam_frames, 51);
  EXPECT_TRUE(b.platform.keys().empty());
}

// Carried over from one ambush into the next.
TEST(Ambush, TheFrameCountCarriesIntoTheNextAmbush) {
  BattleGame b;
  Game& g = b.game;
  g.beam_frames = 198;
  b.keys("enter enter");
  ASSERT_EQ(enemy_ambush(g), Scene::AttackScreen);
  EXPECT_EQ(g.beam_frames, 199);
  // Set above the 250 threshold so the second ambush also returns AttackScreen.
  g.counts.population = 6000;
  ASSERT_EQ(enemy_ambush(g), Scene::AttackScreen);
  // The second ambush's single frame is the 200th, which wraps the count.
  EXPECT_EQ(g.beam_frames, 0);
}

struct QuoteFileCase {
  const char* what;
  const char* contents;  // nullptr: no file
  // Number of error boxes expected.
  int boxes;
  // Expected entries 1 and 3; "old" means the loader did not overwrite the entry.
  const char* quote1;
  const char* quote3;
};

TEST(QuoteLoading, AMissingOrShortFileIsReportedOnce) {
  const QuoteFileCase cases[] = {
      {"missing", nullptr, 1, "old", "old"},
      {"short", "First words\r\n\"Second, with a comma\"\r\n", 1, "First words", "old"},
  };
  for (const auto& c : cases) {
    const testing::ScratchFolder scratch("quotes_" + std::string(c.what));
    const std::filesystem::path& dir = scratch.path();
    // Binary mode keeps the CRLF line endings unchanged in the file.
    if (c.contents) std::ofstream(dir / "quotes.DAT", std::ios::binary) << c.contents;
    HeadlessGame h(dir);
    // Pre-filled so that entries the loader does not reach can be seen to keep their value.
    h.game.quotes.fill("old");
    load_quotes(h.game);
    EXPECT_EQ(h.backend.error_boxes().size(), size_t(c.boxes)) << c.what;
    for (const auto& box : h.backend.error_boxes())
      EXPECT_NE(box.text.find("data\\quotes.DAT"), std::string::npos) << c.what << ": " << box.text;
    EXPECT_EQ(h.game.quotes[1], c.quote1) << c.what;
    EXPECT_EQ(h.game.quotes[3], c.quote3) << c.what;
    if (c.contents) {
      // The enclosing double quotes are removed, and the comma stays inside the quote.
      EXPECT_EQ(h.game.quotes[2], "Second, with a comma") << c.what;
    }
  }

  // With the default data folder there is no error, entries up to 100 are filled and entry 101
  // stays empty.
  HeadlessGame h;
  load_quotes(h.game);
  EXPECT_TRUE(h.backend.error_boxes().empty());
  EXPECT_FALSE(h.game.quotes[100].empty());
  EXPECT_TRUE(h.game.quotes[101].empty());
}

}  // namespace
}  // namespace fleet
