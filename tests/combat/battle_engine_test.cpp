// The battle engine: the exchange roll, the battle step, the counts line, the
// power bar and the automatic battle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "combat/combat_support.hpp"

namespace fleet {
namespace {

using testing::BattleGame;
using testing::make_next_random;
using testing::state_for;

// The largest 24-bit generator state, giving the largest fraction.
constexpr uint32_t kLastState = (1u << 24) - 1;

int pixel(const Page& page, int x, int y) { return page.index[size_t(y) * size_t(page.width) + size_t(x)]; }

struct RollCase {
  const char* what;
  int committed;
  float condition, skills;
  int enemy;
  uint32_t state;  // the fraction the roll draws, as a generator state
  float roll;
};

// Roll = floor(r × (S + 100 × enemies)) + 1, with S = committed × (condition + skills). Here 440 +
// 1000 = 1440, so fraction 0 rolls 1 and the top state rolls 1440. A roll of S or less is the
// fleet's. The strong fleet's range is 1000 + 200 = 1200.
TEST(ExchangeRoll, RangeAndWinner) {
  const RollCase cases[] = {
      // S = 5 × 88 = 440 against 10: rolls 1..1440, the fleet wins at 440 or less.
      {"smallest", 5, 82, 6, 10, 0, 1},
      {"largest", 5, 82, 6, 10, kLastState, 1440},
      {"last own win", 5, 82, 6, 10, state_for(439.0 / 1440), 440},
      {"first enemy win", 5, 82, 6, 10, state_for(440.0 / 1440), 441},
      // S = 1000 against 2.
      {"strong fleet", 5, 100, 100, 2, kLastState, 1200},
  };
  for (const RollCase& c : cases) {
    BattleGame b;
    Game& g = b.game;
    g.combat.committed_cruisers = int16_t(c.committed);
    g.stats.fleet_condition = c.condition;
    g.stats.skills = c.skills;
    g.voyage.enemy_cruisers = int16_t(c.enemy);
    make_next_random(b.platform, c.state);
    exchange_roll(g);
    EXPECT_EQ(g.combat.attack_roll, c.roll) << c.what;
  }
}

// r × range + 1 is rounded to single precision before the floor: a value a
// hair below a whole number becomes that number.
TEST(ExchangeRoll, RoundedToSingleBeforeTheFloor) {
  // Searches down from the top state for a fraction where rounding r × 1440 + 1 to float moves it
  // up to the next whole number.
  const double range = 1440;
  uint32_t found = 0;
  for (uint32_t s = kLastState; s > 0 && !found; --s) {
    const double x = double(float(double(s) / 16777216.0)) * range + 1.0;
    if (std::floor(x) != std::floor(double(float(x)))) found = s;
  }
  ASSERT_NE(found, 0u);
  BattleGame b;
  Game& g = b.game;
  g.combat.committed_cruisers = 5;  // S = 440
  g.voyage.enemy_cruisers = 10;
  // The state is set twice because reading the fraction uses it up.
  make_next_random(b.platform, found);
  const double x = double(b.platform.next_random()) * range + 1.0;
  make_next_random(b.platform, found);
  exchange_roll(g);
  EXPECT_EQ(double(g.combat.attack_roll), std::floor(x) + 1.0);
}

// Pick = floor(r × 2) + 1: 0.1 picks 1 and 0.9 picks 2. Exactly one sound is logged.
TEST(HitSounds, EachPicksOneOfTwo) {
  struct Case {
    void (*sound)(Game&);
    double r;
    float pick;
    const char* played;
  } cases[] = {
      {own_hit_sound, 0.1, 1, "play data\\attack_h1.ogg"},
      {own_hit_sound, 0.9, 2, "play data\\attack_h2.ogg"},
      {enemy_hit_sound, 0.1, 1, "play data\\attack1.ogg"},
      {enemy_hit_sound, 0.9, 2, "play data\\attack2.ogg"},
  };
  for (const Case& c : cases) {
    BattleGame b;
    make_next_random(b.platform, state_for(c.r));
    c.sound(b.game);
    EXPECT_EQ(b.game.combat.sound_pick, c.pick);
    EXPECT_EQ(b.sounds(), std::vector<std::string>{c.played});
  }
}

// substr is 0-based, so index 21 is screen column 22. The 37 characters run through column 58, in
// foreground colour 3.
TEST(CountsLine, CoversColumns22To58) {
  BattleGame b;
  b.game.combat.committed_cruisers = 12;
  b.game.voyage.enemy_cruisers = 75;
  counts_line(b.game);
  const std::string row = b.platform.screen_row(22);
  EXPECT_EQ(row.substr(21, 37), "Humans: 12               Zeth-Ul: 75 ");
  EXPECT_EQ(b.platform.page().cell(22, 22).fg, 3);
}

// The bar runs from x 250 to 350. It is white through 250 + balance and red after: 50 → 300, 1 →
// 251, 99 → 349. Rows 340 and 345 are both checked.
TEST(PowerBar, OnePixelPerPointWhiteThenRed) {
  struct Case {
    float balance;
    int last_white;
  } cases[] = {{50, 300}, {1, 251}, {99, 349}};
  for (const Case& c : cases) {
    BattleGame b;
    b.game.combat.power_balance = c.balance;
    power_bar(b.game);
    const Page& page = b.platform.page();
    for (int y : {340, 345}) {
      EXPECT_EQ(pixel(page, 250, y), 15);
      EXPECT_EQ(pixel(page, c.last_white, y), 15) << c.balance;
      EXPECT_EQ(pixel(page, c.last_white + 1, y), 4) << c.balance;
      EXPECT_EQ(pixel(page, 350, y), 4);
    }
  }
}

struct BalanceCase {
  float balance;
  int committed, enemy;
  int committed_after, enemy_after, lost_after, kills_after;
  float balance_after;
};

// A balance from 1 to 99 is kept. Below 1 the fleet loses one cruiser, above 99 one enemy dies,
// and either way the balance returns to 50. A count of 0 or below records no loss but still resets
// the balance.
TEST(BattleStep, AnExtremeBalanceBecomesOneLossOrOneKill) {
  const BalanceCase cases[] = {
      {1, 5, 9, 5, 9, 0, 0, 1},
      {99, 5, 9, 5, 9, 0, 0, 99},
      {0.9f, 5, 9, 4, 9, 1, 0, 50},
      {99.1f, 5, 9, 5, 8, 0, 1, 50},
      {-40, 5, 9, 4, 9, 1, 0, 50},  // one loss however far the balance went
      {0, 1, 9, 0, 9, 1, 0, 50},    // the step itself does not end the battle
      // A side with no cruiser left has none to lose: the balance still resets.
      {0.5f, 0, 9, 0, 9, 0, 0, 50},
      {-3, -1, 9, -1, 9, 0, 0, 50},
  };
  for (const BalanceCase& c : cases) {
    BattleGame b;
    Game& g = b.game;
    g.combat.power_balance = c.balance;
    g.combat.committed_cruisers = int16_t(c.committed);
    g.voyage.enemy_cruisers = int16_t(c.enemy);
    const Handover next = combat_step_update(g);
    EXPECT_FALSE(next.has_value()) << c.balance;
    EXPECT_EQ(g.combat.committed_cruisers, c.committed_after) << c.balance;
    EXPECT_EQ(g.voyage.enemy_cruisers, c.enemy_after) << c.balance;
    EXPECT_EQ(g.gains.lost_cruisers, c.lost_after) << c.balance;
    EXPECT_EQ(g.combat.enemy_kills, c.kills_after) << c.balance;
    EXPECT_EQ(g.combat.power_balance, c.balance_after) << c.balance;
  }
}

// When the step leaves no enemy it returns BattleEnd, clears battle_lost and waits one second. It
// does so even with nothing killed.
TEST(BattleStep, NoEnemyLeftIsAVictoryAfterOneSecond) {
  struct Case {
    float balance;
    int committed, enemy, enemy_after, kills_after;
  } cases[] = {
      {99.5f, 3, 1, 0, 1},  // the last kill
      {50, 0, 0, 0, 0},     // both sides empty: still a victory
      {99.5f, 2, 0, 0, 0},  // no enemy cruiser left to destroy
  };
  for (const auto& c : cases) {
    BattleGame b;
    Game& g = b.game;
    g.combat.battle_lost = 1;
    g.combat.power_balance = c.balance;
    g.combat.committed_cruisers = int16_t(c.committed);
    g.voyage.enemy_cruisers = int16_t(c.enemy);
    EXPECT_EQ(combat_step_update(g), Handover(Scene::BattleEnd));
    EXPECT_EQ(g.voyage.enemy_cruisers, c.enemy_after);
    EXPECT_EQ(g.combat.enemy_kills, c.kills_after);
    EXPECT_EQ(g.combat.battle_lost, 0);
    ASSERT_EQ(b.backend.waits.size(), 1u);
    EXPECT_EQ(b.backend.waits[0].seconds, 1);
  }
}

// At enemy_approach 21 the hand-over to the ambush comes before the victory check and before any
// wait.
TEST(BattleStep, TheStarMapMayHandOverToTheAmbush) {
  BattleGame b;
  Game& g = b.game;
  g.voyage.enemy_approach = 21;
  g.combat.committed_cruisers = 3;
  g.voyage.enemy_cruisers = 0;  // would be a victory if the step went on
  EXPECT_EQ(combat_step_update(g), Handover(Scene::EnemyAmbush));
  EXPECT_TRUE(b.backend.waits.empty());
}

// Each step saves the old id as previous and picks a new id from 1 to 15 that differs from it.
// Twenty steps must give more than three distinct ids.
TEST(BattleStep, TwentyStepsNeverRepeatAGame) {
  BattleGame b;
  Game& g = b.game;
  g.combat.committed_cruisers = 4;
  g.voyage.enemy_cruisers = 6;
  g.combat.power_balance = 50;
  g.combat.transmission_id = 0;
  std::set<int> seen;
  for (int step = 0; step < 20; ++step) {
    const int16_t before = g.combat.transmission_id;
    ASSERT_FALSE(combat_step_update(g).has_value());
    EXPECT_EQ(g.combat.previous_transmission_id, before);
    EXPECT_NE(g.combat.transmission_id, before);
    EXPECT_GE(g.combat.transmission_id, 1);
    EXPECT_LE(g.combat.transmission_id, 15);
    seen.insert(g.combat.transmission_id);
  }
  EXPECT_GT(seen.size(), 3u);
}

// Rows 25–27 are always blanked over columns 30–58; row 24 only when committed is 0. Then the
// counts line and a balance-50 bar are drawn, white at x 300 and red at 301.
TEST(BattleStep, ClearsTheHelpRowsAndDrawsTheCounts) {
  struct Case {
    int committed;
    bool row24_cleared;
  } cases[] = {{2, false}, {0, true}};
  for (const auto& c : cases) {
    BattleGame b;
    Game& g = b.game;
    g.combat.committed_cruisers = int16_t(c.committed);
    g.voyage.enemy_cruisers = 3;
    g.combat.power_balance = 50;
    for (int row = 24; row <= 27; ++row) b.platform.print_at(row, 30, std::string(29, 'x'));
    ASSERT_FALSE(combat_step_update(g).has_value());
    EXPECT_EQ(b.text_at(24, 30, 29) == std::string(29, ' '), c.row24_cleared);
    for (int row = 25; row <= 27; ++row) EXPECT_EQ(b.text_at(row, 30, 29), std::string(29, ' '));
    EXPECT_EQ(b.text_at(22, 22, 7), "Humans:");
    EXPECT_EQ(pixel(b.platform.page(), 300, 342), 15);
    EXPECT_EQ(pixel(b.platform.page(), 301, 342), 4);
  }
}

// The figure the automatic battle shows during its first exchange.
struct AutoCase {
  int committed;
  float condition, skills;
  int enemy;
  const char* figure;  // at row 27 from column 46
};

// The first wait lasts 2 seconds with "Victory chance: " at column 31 and the figure from column
// 46. Exchanges are the 2-second waits, less one when the battle is lost, because the defeat adds
// its own.
TEST(AutoBattle, ShowsItsVictoryFigureAndEndsWithOneSide) {
  const AutoCase cases[] = {
      {5, 82, 6, 10, " 21 %   "},  // the menu shows 22 for the same battle
      {5, 100, 100, 2, " 248 %   "},
  };
  for (const AutoCase& c : cases) {
    BattleGame b;
    Game& g = b.game;
    b.backend.watched_rows = {27};
    g.combat.committed_cruisers = int16_t(c.committed);
    g.stats.fleet_condition = c.condition;
    g.stats.skills = c.skills;
    g.voyage.enemy_cruisers = int16_t(c.enemy);
    g.combat.power_balance = 50;
    const Scene next = auto_battle_exchange(g);
    EXPECT_EQ(next, Scene::BattleEnd);
    ASSERT_FALSE(b.backend.waits.empty());
    EXPECT_EQ(b.backend.waits[0].seconds, 2);
    EXPECT_EQ(b.backend.waits[0].rows[0].substr(30, 16), "Victory chance: ");
    EXPECT_EQ(b.backend.waits[0].rows[0].substr(45, std::string(c.figure).size()), c.figure);

    // Every exchange costs exactly one side one cruiser, and it stops when a
    // side has none.
    const int exchanges = int(std::count_if(b.backend.waits.begin(), b.backend.waits.end(),
                                            [](const auto& w) { return w.seconds == 2; })) -
                          (g.combat.battle_lost == 1 ? 1 : 0);
    EXPECT_EQ(g.gains.lost_cruisers + g.combat.enemy_kills, exchanges);
    if (g.combat.battle_lost == 1) {
      EXPECT_EQ(g.combat.committed_cruisers, 0);
      EXPECT_EQ(g.gains.lost_cruisers, c.committed);
    } else {
      EXPECT_EQ(g.voyage.enemy_cruisers, 0);
      EXPECT_EQ(g.combat.enemy_kills, c.enemy);
    }
  }
}

// A battle that reaches the exchanges with no committed cruiser (run away
// with cruisers committed, then lost them all) is lost at once instead of
// going on for ever.
TEST(AutoBattle, NoCommittedCruiserIsADefeat) {
  // 0 and −2 committed both lose at once: battle_lost 1, no enemy killed, two waits.
  for (int committed : {0, -2}) {
    BattleGame b;
    Game& g = b.game;
    g.combat.committed_cruisers = int16_t(committed);
    g.voyage.enemy_cruisers = 4;
    g.combat.power_balance = 50;
    EXPECT_EQ(auto_battle_exchange(g), Scene::BattleEnd);
    EXPECT_EQ(g.combat.battle_lost, 1);
    EXPECT_EQ(g.voyage.enemy_cruisers, 4);
    EXPECT_EQ(b.backend.waits.size(), 2u);  // one exchange, then the defeat
  }
}

// Fraction 0 wins for the fleet and 0.999 for the enemy. The copy replays roll, quote and pick.
// The quote is floor(r × 50) + 1 for a fleet win (1..50) and + 51 for an enemy win (51..100).
// After one exchange, enemy_approach 21 hands over to the ambush.
TEST(AutoBattle, PrintsTheWinnersQuoteAndSound) {
  struct Case {
    double r;  // the exchange roll's fraction
    int first_quote;
    const char* sounds[2];
    int enemy_after, committed_after;
  } cases[] = {
      {0.0, 1, {"play data\\attack_h1.ogg", "play data\\attack_h2.ogg"}, 2, 3},
      {0.999, 51, {"play data\\attack1.ogg", "play data\\attack2.ogg"}, 3, 2},
  };
  for (const auto& c : cases) {
    BattleGame b;
    Game& g = b.game;
    b.backend.watched_rows = {25};
    g.combat.committed_cruisers = 3;
    g.voyage.enemy_cruisers = 3;
    g.combat.power_balance = 50;
    g.voyage.enemy_approach = 21;  // the first step hands over to the ambush
    make_next_random(b.platform, state_for(c.r));
    Random24 copy = b.platform.random();
    copy.next();  // the roll
    const int quote = int(std::floor(double(copy.next()) * 50)) + c.first_quote;
    const int pick = int(std::floor(double(copy.next()) * 2));

    EXPECT_EQ(auto_battle_exchange(g), Scene::EnemyAmbush);
    EXPECT_EQ(g.voyage.enemy_cruisers, c.enemy_after);
    EXPECT_EQ(g.combat.committed_cruisers, c.committed_after);
    const std::string& text = g.quotes[size_t(quote)];
    EXPECT_EQ(b.backend.waits.at(0).rows.at(0).substr(30, text.size()), text);
    EXPECT_EQ(g.combat.sound_pick, pick + 1);
    EXPECT_EQ(b.sounds().at(0), c.sounds[pick]);
  }
}

}  // namespace
}  // namespace fleet
