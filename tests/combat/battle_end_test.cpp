// The battle's outcome: the box and its title, the salvage of a victory, the
// losses, the after-effects and where play goes next.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "combat/combat_support.hpp"

namespace fleet {
namespace {

using testing::BattleGame;

// These keep expected sums in double and round them once to float, as the game's single-precision
// fields do.
float f(double x) { return float(x); }
double D(float x) { return double(x); }

// Sets the battle's last figures, saves the generator, then runs battle_end with one Enter queued.
// Tests read the game, the screen and next afterwards.
struct Outcome {
  BattleGame b;
  Scene next = Scene::Exit;
  Random24 before;
  // The battle's last figures, then the outcome, answered with Enter.
  Outcome(float lost, int16_t kills, int16_t lost_cruisers, int16_t committed_at_launch,
          const std::function<void(Game&)>& setup = {}) {
    Game& g = b.game;
    g.combat.battle_lost = lost;
    g.combat.enemy_kills = kills;
    g.gains.lost_cruisers = lost_cruisers;
    // gain_fuel holds the launch's cost as a negative: committed × fuel_per_cruiser.
    g.gains.gain_fuel = f(-(double(committed_at_launch) * D(g.fuel_per_cruiser)));
    // A victory (lost 0) leaves no enemy; a defeat leaves 6 for the checks on what remains.
    g.voyage.enemy_cruisers = lost == 0 ? 0 : 6;
    g.combat.committed_cruisers = 2;
    if (setup) setup(g);
    before = b.platform.random();
    b.keys("enter");
    next = battle_end(g);
  }
  Game& g() { return b.game; }
  std::string at(int r, int c, int n) const { return b.text_at(r, c, n); }
};

TEST(BattleEnd, VictorySalvageWithOneKill) {
  Outcome o(0, 1, 0, 1);
  Game& g = o.g();
  Random24 rng = o.before;
  for (int i = 0; i < 1500; ++i) rng.next();  // the star map's stars
  rng.next();                                 // the quote
  const double r_food = rng.next(), r_water = rng.next();
  EXPECT_EQ(o.next, Scene::AdvanceTurn);
  EXPECT_EQ(g.stats.minerals, f(76 + 6.7 + 10.7));
  EXPECT_EQ(g.gains.gain_minerals, f(10.7 + 6.7));
  EXPECT_EQ(g.stats.food, f(49 + 1 + (std::floor(r_food * 10) + 1) / 10));
  EXPECT_EQ(g.gains.gain_food, f(D(g.stats.food) - 49));
  EXPECT_EQ(g.stats.water, f(53 + 1 + std::floor(r_water * 5)));
  EXPECT_GE(g.gains.gain_food, 1.1f - 1e-6f);
  EXPECT_LE(g.gains.gain_food, 2.0f + 1e-6f);
  EXPECT_GE(g.gains.gain_water, 1);
  EXPECT_LE(g.gains.gain_water, 5);
  // Fuel: 44 + 4.9, clamped to 140 by nothing here.
  EXPECT_EQ(g.stats.fuel, f(44 + 2 + 2.9));
  EXPECT_EQ(o.at(6, 23, 35),
            "\xC9" + std::string(11, '\xCD') + " VICTORY! " + std::string(12, '\xCD') + "\xBB");
  EXPECT_EQ(o.at(7, 24, 31), " Zeth-Ul Salvage (\x0F gross/net):");
  EXPECT_EQ(o.at(8, 25, 5), "\x05 17 ");
  // Gross 4.9 shows 5, net 4.9 − 0.35 shows 5.
  EXPECT_EQ(o.at(9, 25, 9), "\x0F  5 / 5 ");
  EXPECT_EQ(o.at(11, 24, 18), " Lost Cruisers: 0 ");
  EXPECT_EQ(o.at(15, 24, 20), " Sacrificed Crew: 0 ");
  EXPECT_EQ(o.at(19, 24, 19), "Hit enter to return");
}

// Minerals gain 6.7 + 32.1 = 38.8, shown truncated as 38. The fuel figures are rounded: 10.7 gross
// shows 11, and 10.7 − 4 × 0.35 = 9.3 net shows 9.
TEST(BattleEnd, ThreeKillsAfterCommittingFour) {
  Outcome o(0, 3, 1, 4);
  Game& g = o.g();
  EXPECT_EQ(g.stats.minerals, f(76 + 6.7 + 3 * 10.7));
  EXPECT_EQ(g.gains.gain_minerals, f(3 * 10.7 + 6.7));  // 38.8
  EXPECT_EQ(g.stats.fuel, f(44 + 2 + 3 * 2.9));         // + 10.7
  EXPECT_EQ(o.at(8, 25, 5), "\x05 38 ");
  EXPECT_EQ(o.at(9, 25, 10), "\x0F  11 / 9 ");  // 10.7 gross, 9.3 net
  EXPECT_GE(g.gains.gain_food, 1.3f - 1e-5f);
  EXPECT_LE(g.gains.gain_food, 4.0f + 1e-5f);
  EXPECT_GE(g.gains.gain_water, 1);
  EXPECT_LE(g.gains.gain_water, 15);
  EXPECT_EQ(o.at(11, 24, 18), " Lost Cruisers: 1 ");
  // Each lost cruiser sacrifices 18 crew.
  EXPECT_EQ(o.at(15, 24, 21), " Sacrificed Crew: 18 ");
  // The battle's figures are cleared once the box is drawn.
  EXPECT_EQ(g.gains.gain_fuel, 0);
  EXPECT_EQ(g.gains.lost_cruisers, 0);
  EXPECT_EQ(g.combat.enemy_kills, 0);
  EXPECT_EQ(g.combat.committed_cruisers, 0);
  EXPECT_EQ(g.counts.cruisers, 11);
  EXPECT_EQ(g.voyage.enemy_cruisers, 0);
  EXPECT_EQ(g.ui.cursor_row, 4);
}

// Condition becomes condition × 0.9 − kills: 50 → 41 and 82 → 71.8. Both victory rows fit 35 + 3 +
// 2 × kills − 2 × lost for morale. A defeat leaves morale at 35. Population falls by 18 per lost
// cruiser. Only a victory raises biohealth by 3 + kills and law and order by 2 + kills.
TEST(BattleEnd, AfterEffects) {
  struct Case {
    const char* what;
    float lost;
    int16_t kills, lost_cruisers;
    float condition;
    float condition_after;
    float morale_after;
    int16_t population_after;
  } cases[] = {
      {"victory, 4 kills", 0, 4, 0, 50, 41, f(35 + 3 + 8), 6050},
      {"defeat, 4 kills", 1, 4, 2, 50, 41, 35, 6050 - 36},
      {"victory, 2 kills, 3 lost: morale + 1", 0, 2, 3, 82, f(82 * 0.9 - 2), 36, 6050 - 54},
  };
  for (const auto& c : cases) {
    Outcome o(c.lost, c.kills, c.lost_cruisers, 5, [&c](Game& g) { g.stats.fleet_condition = c.condition; });
    Game& g = o.g();
    EXPECT_EQ(g.stats.fleet_condition, c.condition_after) << c.what;
    EXPECT_EQ(g.stats.morale, c.morale_after) << c.what;
    EXPECT_EQ(g.counts.population, c.population_after) << c.what;
    if (c.lost == 0) {
      EXPECT_EQ(g.stats.biohealth, f(69 + 3 + c.kills)) << c.what;
      EXPECT_EQ(g.stats.law_order, f(78 + 2 + c.kills)) << c.what;
    } else {
      EXPECT_EQ(g.stats.biohealth, 69) << c.what;
    }
  }
}

// The case that used to fail: a defeat showed the figures of the last
// results box (here a harvest's) and a gross fuel salvage it never got.
TEST(BattleEnd, DefeatShowsWhatTheBattleBrought) {
  // Earlier gains are set so the box has stale figures to ignore. The defeat shows 0 for minerals,
  // food, water and gross fuel, and −1 net from the −1.4 launch cost. It leaves minerals and fuel
  // unchanged, clears battle_lost, sets enemy_approach to 18 and takes 12 − 4 = 8 cruisers.
  Outcome o(1, 2, 4, 4, [](Game& g) {
    g.gains.gain_minerals = 23.5f;
    g.gains.gain_food = 12;
    g.gains.gain_water = 7;
  });
  Game& g = o.g();
  EXPECT_EQ(o.next, Scene::EnemyAmbush);
  EXPECT_EQ(o.at(6, 23, 35),
            "\xC9" + std::string(10, '\xCD') + " YOU LOSE! " + std::string(12, '\xCD') + "\xBB");
  EXPECT_EQ(o.at(8, 25, 4), "\x05 0 ");
  EXPECT_EQ(o.at(9, 25, 9), "\x0F  0 /-1 ");  // the launch's 1.4
  EXPECT_EQ(o.at(8, 45, 4), "\x15 0 ");
  EXPECT_EQ(o.at(9, 45, 4), "\x08 0 ");
  EXPECT_EQ(g.stats.minerals, 76);
  EXPECT_EQ(g.stats.fuel, 44);
  EXPECT_EQ(g.combat.battle_lost, 0);
  EXPECT_EQ(g.voyage.enemy_cruisers, 6);  // the enemies left wait at the next ambush
  EXPECT_EQ(g.voyage.enemy_approach, 18);
  EXPECT_EQ(g.counts.cruisers, 8);
  EXPECT_EQ(o.b.sounds().back(), "stop data\\zeth2.ogg");
}

// 5 lost × 18 = 90 crew takes the whole population. Game over follows without reading the Enter,
// the cruiser count stays at 12 and battle_lost stays 1.
TEST(BattleEnd, NoHumansLeftEndsTheGameAtOnce) {
  Outcome o(1, 0, 5, 5, [](Game& g) { g.counts.population = 90; });
  Game& g = o.g();
  EXPECT_EQ(o.next, Scene::GameOver);
  EXPECT_EQ(g.counts.population, 0);
  EXPECT_EQ(g.counts.cruisers, 12);  // not lowered
  EXPECT_EQ(o.at(11, 24, 18), " Lost Cruisers: 5 ");
  EXPECT_EQ(o.at(15, 24, 21), " Sacrificed Crew: 90 ");
  EXPECT_FALSE(o.b.backend.script_used_up());  // no prompt
  EXPECT_EQ(g.combat.battle_lost, 1);
}

// A victory raises enemy_approach by one. At 15 the danger music loops, at 14 the space music. The
// win sound is the eighth entry, index 7.
TEST(BattleEnd, MusicAfterAVictory) {
  struct Case {
    int16_t threat, after;
    const char* music;
  } cases[] = {{14, 15, "loop data\\m_danger.ogg"}, {13, 14, "loop data\\m_space.ogg"}};
  for (const auto& c : cases) {
    Outcome o(0, 1, 0, 1, [&c](Game& g) { g.voyage.enemy_approach = c.threat; });
    EXPECT_EQ(o.g().voyage.enemy_approach, c.after);
    const std::vector<std::string> played = o.b.sounds();
    ASSERT_GE(played.size(), 2u);
    EXPECT_EQ(played[played.size() - 2], "stop data\\zeth2.ogg");
    EXPECT_EQ(played.back(), c.music);
    EXPECT_EQ(played[7], "play data\\win.ogg");  // after the seven music stops
  }
}

}  // namespace
}  // namespace fleet
