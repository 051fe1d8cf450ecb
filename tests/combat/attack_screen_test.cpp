// The attack screen: its opening, the combat menu's count and fuel, the
// launches and running away; the hunt that leads to it; the battle picture.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "combat/combat_support.hpp"

namespace fleet {
namespace {

using testing::BattleGame;
using testing::make_next_random;
using testing::state_for;

// Reads the palette index at (x, y) from a page stored row by row, width entries to a row. The
// size_t casts keep the product out of int arithmetic.
int pixel(const Page& page, int x, int y) { return page.index[size_t(y) * size_t(page.width) + size_t(x)]; }

// Wraps a BattleGame with its enemy count and an enemy_approach of 15. run() can be called again
// on the same game, so state left by one screen reaches the next.
struct AttackRun {
  BattleGame b;
  // The default of 9 enemies is the count the opening test expects on the "have attacked" row.
  explicit AttackRun(int16_t enemy = 9) {
    b.game.voyage.enemy_cruisers = enemy;
    b.game.voyage.enemy_approach = 15;
  }
  // The screen's next scene, or nullopt when Esc ended the program.
  std::optional<Scene> run(const std::string& keys) {
    // After Esc the program waits for one more key before it ends.
    b.keys(keys.ends_with("esc") ? keys + " enter" : keys);
    // Esc ends the program by throwing ProgramEnded. Catching it gives nullopt, so a test that
    // only inspects what the screen drew can end its keys with "esc".
    try {
      return attack_screen(b.game);
    } catch (const ProgramEnded&) {
      return std::nullopt;
    }
  }
  // Returns the wrapped game by reference, so fields set before run() are the ones the screen
  // sees.
  Game& g() { return b.game; }
};

// The opening sets the power balance to 50 and clears the lost cruisers, kills and previous
// transmission id. It puts the cursor on row 15, draws the quote, box and help texts, and waits
// once, for 4 seconds, before reading keys.
TEST(AttackScreen, OpeningTextsBoxAndReset) {
  AttackRun a;
  Game& g = a.g();
  g.combat.power_balance = 3;
  g.combat.transmission_id = 7;
  g.gains.lost_cruisers = 4;
  g.combat.enemy_kills = 2;
  // A committed count of 0 is what the "Cruisers will engage" row shows.
  g.combat.committed_cruisers = 0;
  ASSERT_EQ(a.run("esc"), std::nullopt);
  EXPECT_EQ(g.combat.power_balance, 50);  // set before the first step
  EXPECT_EQ(g.gains.lost_cruisers, 0);
  EXPECT_EQ(g.combat.enemy_kills, 0);
  EXPECT_EQ(g.combat.previous_transmission_id, 0);
  EXPECT_EQ(g.ui.cursor_row, 15);
  BattleGame& b = a.b;
  EXPECT_EQ(b.text_at(3, 38, 21), "You will be cleansed ");
  EXPECT_EQ(b.text_at(5, 38, 21), "your species requires");
  EXPECT_EQ(b.text_at(21, 32, 13), "Power Balance");
  // The box is 36 columns wide from column 23: one corner byte, 34 edge bytes, then the other
  // corner.
  EXPECT_EQ(b.text_at(6, 23, 36), "\xC9" + std::string(34, '\xCD') + "\xBB");
  EXPECT_EQ(b.text_at(7, 23, 36), "\xBA     Cruiser Combat Screen        \xBA");
  EXPECT_EQ(b.text_at(10, 23, 36), "\xBA   9    Zeth-Ul have attacked     \xBA");
  EXPECT_EQ(b.text_at(12, 23, 36), "\xBA   0    Cruisers will engage      \xBA");
  // The marker sits at column 26 of the cursor row, the column MarkerWrapsOverTheThreeEntries
  // checks.
  EXPECT_EQ(b.text_at(15, 23, 5), "\xBA  >+");
  EXPECT_EQ(b.text_at(18, 23, 36), "\xC8" + std::string(34, '\xCD') + "\xBC");
  EXPECT_EQ(b.text_at(24, 40, 8), "Victory%");
  EXPECT_EQ(b.text_at(27, 40, 5), "\x0F: 0 ");
  // Exactly one wait. Esc and the key that follows add none.
  ASSERT_EQ(b.backend.waits.size(), 1u);
  EXPECT_EQ(b.backend.waits[0].seconds, 4);
}

// One row of the count table: the fuel and fleet before the keys, then the count and the two
// figures the screen must show afterwards.
struct CountCase {
  const char* what;
  float fuel;
  int16_t cruisers;
  int16_t enemy;
  int16_t committed_before;
  const char* keys;
  int16_t committed_after;
  const char* cost_shown;     // at row 27 from column 42
  const char* victory_shown;  // at row 25 from column 40
};

// Victory figure = S / (100 × enemies) × 50, shown truncated, with S = committed × 88. With 9
// enemies, 1 cruiser gives 88 / 900 × 50 = 4.9, shown 4, and 12 give 58.7, shown 58. The cost is
// count × 0.35, shown rounded: 0.35 shows 0, 0.7 shows 1, 4.2 shows 4.
TEST(CombatMenu, CountFuelAndVictoryFigure) {
  const std::string twelve_rights = "right right right right right right right right right right right right";
  const CountCase cases[] = {
      {"one right", 1.0f, 12, 9, 0, "right", 1, " 0 ", " 4 %   "},
      {"two rights", 1.0f, 12, 9, 0, "right right", 2, " 1 ", " 9 %   "},
      // The test before the third step is 1.0 >= 0.7; then 1.0 >= 1.05 fails.
      {"fuel stops at 3", 1.0f, 12, 9, 0, "right right right right right", 3, " 1 ", " 14 %   "},
      {"12 cruisers stop at 12", 44, 12, 9, 0,
       "right right right right right right right right right right right "
       "right right right",
       12, " 4 ", " 58 %   "},
      {"left at 0 does nothing", 44, 12, 9, 0, "left left", 0, " 0 ", " 0 %   "},
      {"left takes one back", 44, 12, 9, 4, "left", 3, " 1 ", " 14 %   "},
      {"no count on the Run row", 44, 12, 9, 2, "up right left", 2, " 1 ", " 9 %   "},
      {"other keys do nothing", 44, 12, 9, 2, "tab \"x\" backspace", 2, " 1 ", " 9 %   "},
      // S = 10 × 88 = 880 against 4: 880 / 400 × 50 = 110. The cost is
      // 10 × the single 0.35, just below 3.5.
      {"more than 100", 44, 12, 4, 10, "", 10, " 3 ", " 110 %   "},
  };
  // Each case starts from a fresh game and ends with Esc so the drawn screen can be read back.
  // adjust_step must be back at 0 afterwards.
  for (const CountCase& c : cases) {
    AttackRun a(c.enemy);
    Game& g = a.g();
    g.stats.fuel = c.fuel;
    g.counts.cruisers = c.cruisers;
    g.combat.committed_cruisers = c.committed_before;
    ASSERT_EQ(a.run(std::string(c.keys) + " esc"), std::nullopt) << c.what;
    EXPECT_EQ(g.combat.committed_cruisers, c.committed_after) << c.what;
    EXPECT_EQ(a.b.text_at(27, 42, std::string(c.cost_shown).size()), c.cost_shown) << c.what;
    EXPECT_EQ(a.b.text_at(25, 40, std::string(c.victory_shown).size()), c.victory_shown) << c.what;
    EXPECT_EQ(g.ui.adjust_step, 0) << c.what;
  }
}

// With committed 5 and 10 enemies: 440 / 1000 × 50 = 22 from the menu and 21 from the automatic
// battle. With no enemy the figure is 440 × 50 = 22000, so a zero count is not used as the
// divisor.
TEST(CombatMenu, VictoryFigureNeverDividesByZero) {
  BattleGame b;
  Game& g = b.game;
  g.combat.committed_cruisers = 5;  // S = 440
  struct Case {
    int16_t enemy;
    bool automatic;
    float figure;
  } cases[] = {{10, false, 22}, {10, true, 21}, {0, false, 22000}, {0, true, 22000}, {2, true, 109}};
  for (const auto& c : cases) {
    g.voyage.enemy_cruisers = c.enemy;
    EXPECT_EQ(victory_figure(g, c.automatic), c.figure) << c.enemy << " " << c.automatic;
  }
}

// The marker cycles over rows 15, 16 and 17. Up from 15 wraps to 17, and down from 17 wraps to 15.
TEST(CombatMenu, MarkerWrapsOverTheThreeEntries) {
  struct Case {
    const char* keys;
    float row;
  } cases[] = {{"up", 17}, {"up down", 15}, {"down down", 17}, {"down down down", 15}, {"down", 16}};
  for (const auto& c : cases) {
    AttackRun a;
    ASSERT_EQ(a.run(std::string(c.keys) + " esc"), std::nullopt);
    EXPECT_EQ(a.g().ui.cursor_row, c.row) << c.keys;
    EXPECT_EQ(a.b.text_at(int(c.row), 26, 1), ">") << c.keys;
  }
}

// With fuel 1.0, three rights commit 3 (see the count table). Down moves to row 16 and Enter
// starts the automatic battle. The launch charges 3 × 0.35 = 1.05, leaving fuel at about −0.05,
// and gain_fuel records the same negative cost.
TEST(CombatMenu, AutoLaunchPaysFuelAfterItsStep) {
  AttackRun a;
  Game& g = a.g();
  g.stats.fuel = 1.0f;
  const std::optional<Scene> next = a.run("right right right down enter");
  ASSERT_EQ(next, Scene::AutoBattle);
  EXPECT_EQ(g.combat.committed_cruisers, 3);
  // The expected value is summed in double and then rounded to float.
  EXPECT_EQ(g.stats.fuel, float(1.0 - 3 * double(float(0.35))));
  EXPECT_LT(g.stats.fuel, 0);
  EXPECT_EQ(g.gains.gain_fuel, float(-3 * double(float(0.35))));
}

// Run away with 5 committed, lose 3 cruisers elsewhere, be attacked again:
// the menu shows 5 and the launch commits 2.
TEST(CombatMenu, TheCountKeptFromRunningAwayIsCappedAtLaunch) {
  AttackRun a;
  Game& g = a.g();
  // Five rights with 44 fuel commit 5. Up moves to the Run row and Enter runs away, keeping the
  // count.
  ASSERT_EQ(a.run("right right right right right up enter"), Scene::JumpMenu);
  EXPECT_EQ(g.combat.committed_cruisers, 5);

  // The fleet shrinks below the kept count. The menu still shows 5, but the launch lowers the
  // count to the 2 cruisers and charges only for those.
  g.counts.cruisers = 2;
  ASSERT_EQ(a.run("esc"), std::nullopt);
  EXPECT_EQ(a.b.text_at(12, 26, 3), " 5 ");

  // Fuel is read from the game instead of being assumed 44, so the check holds whatever the
  // earlier run left.
  const float fuel = g.stats.fuel;
  ASSERT_EQ(a.run("down enter"), Scene::AutoBattle);
  EXPECT_EQ(g.combat.committed_cruisers, 2);
  EXPECT_EQ(g.stats.fuel, float(double(fuel) - 2 * double(float(0.35))));
}

// The case that used to fail: a count kept from running away, every cruiser
// lost since. The launch would cap it to none and the automatic battle
// would never end; it now does nothing.
TEST(CombatMenu, ALaunchWithNoCruiserToSendDoesNothing) {
  // nullopt means the Esc was reached: the Enter handed over no scene. Count and fuel must both be
  // unchanged.
  struct Case {
    const char* what;
    int16_t cruisers, committed;
    const char* keys;
  } cases[] = {
      {"auto, none committed", 12, 0, "down enter esc"},
      {"manual, none committed", 12, 0, "enter esc"},
      {"auto, committed but no cruisers left", 0, 5, "down enter esc"},
      {"manual, committed but no cruisers left", 0, 5, "enter esc"},
  };
  for (const auto& c : cases) {
    AttackRun a;
    Game& g = a.g();
    g.counts.cruisers = c.cruisers;
    g.combat.committed_cruisers = c.committed;
    g.counts.population = 6050;
    const float fuel = g.stats.fuel;
    ASSERT_EQ(a.run(c.keys), std::nullopt) << c.what;
    EXPECT_EQ(g.combat.committed_cruisers, c.committed) << c.what;
    EXPECT_EQ(g.stats.fuel, fuel) << c.what;
  }
}

// Running away with 3 committed multiplies morale 35 by 0.65 and leaves fuel at 44. It moves
// enemy_approach from 15 to 19, puts the cursor on row 7, and keeps both the enemy count and the
// committed count.
TEST(CombatMenu, RunningAwayCostsMoraleNotFuel) {
  AttackRun a;
  Game& g = a.g();
  g.combat.committed_cruisers = 3;
  // Clearing the log first leaves only this run's sounds. The last eight are seven stops, m_battle
  // among them twice, then the hyper music loop.
  a.b.backend.sounds().clear_log();
  ASSERT_EQ(a.run("up enter"), Scene::JumpMenu);
  EXPECT_EQ(g.stats.morale, float(35 * 0.65));
  EXPECT_EQ(g.stats.fuel, 44);
  EXPECT_EQ(g.voyage.enemy_approach, 19);
  EXPECT_EQ(g.ui.cursor_row, 7);
  EXPECT_EQ(g.voyage.enemy_cruisers, 9);
  EXPECT_EQ(g.combat.committed_cruisers, 3);
  const std::vector<std::string> played = a.b.sounds();
  const std::vector<std::string> tail(played.end() - 8, played.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"stop data\\m_battle.ogg", "stop data\\m_danger.ogg",
                                            "stop data\\m_hyper.ogg", "stop data\\m_orbit.ogg",
                                            "stop data\\m_space.ogg", "stop data\\m_battle.ogg",
                                            "stop data\\cleansing.ogg", "loop data\\m_hyper.ogg"}));
}

// The right key takes 13 committed to 14 of 20 cruisers. Icons step 5 pixels from x 240, so the
// first row at y 365 holds 240..300 (13 icons) and the 14th starts a new row at (240, 375). The
// next icon position is (245, 375).
TEST(CombatMenu, CommittedIconsThirteenToARow) {
  AttackRun a;
  Game& g = a.g();
  g.combat.committed_cruisers = 13;
  g.counts.cruisers = 20;
  ASSERT_EQ(a.run("right esc"), std::nullopt);
  const Page& page = a.b.platform.page();
  EXPECT_EQ(pixel(page, 240, 365), 11);
  EXPECT_EQ(pixel(page, 300, 365), 11);
  EXPECT_EQ(pixel(page, 240, 375), 11);
  EXPECT_EQ(pixel(page, 245, 375), 0);
  EXPECT_EQ(g.ui.icon_x, 245);
  EXPECT_EQ(g.ui.icon_y, 375);
}

// Dispatching with the cursor on row 8 opens the attack screen. Gate 1 yields 75 enemies and gate
// 3 yields 2. The battle music loop and the cleansing sound are the last two sounds.
TEST(HuntCommand, DrawsTheRuleThenOpensTheBattle) {
  struct Case {
    int16_t gate;
    int16_t enemy;
  } cases[] = {{1, 75}, {3, 2}};
  for (const auto& c : cases) {
    BattleGame b;
    Game& g = b.game;
    g.voyage.gate = c.gate;
    g.ui.cursor_row = 8;
    const uint32_t before = b.platform.random().state;
    EXPECT_EQ(command_dispatch(g), Handover(Scene::AttackScreen));
    EXPECT_EQ(g.voyage.enemy_cruisers, c.enemy);
    EXPECT_NE(b.platform.random().state, before);  // the rule's draw happens at every gate
    const std::vector<std::string> played = b.sounds();
    const std::vector<std::string> tail(played.end() - 2, played.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"loop data\\m_battle.ogg", "play data\\cleansing.ogg"}));
  }
}

// How many random fractions the picture draws: the noise row and its seven
// glyphs, five for each of the four beams, three for each own ship, three for
// each shot, three for each enemy ship.
TEST(BattlePicture, DrawsInTheOrderOfItsSteps) {
  struct Case {
    int16_t committed, enemy;
  } cases[] = {{0, 0}, {3, 0}, {3, 2}, {14, 9}};
  for (const auto& c : cases) {
    BattleGame b;
    Game& g = b.game;
    g.combat.committed_cruisers = c.committed;
    g.voyage.enemy_cruisers = c.enemy;
    // A preset angle shows the value is left alone when no ship is drawn.
    g.combat.sprite_angle = 77;  // the last angle of an earlier picture
    const Random24 start = b.platform.random();
    Random24 copy = start;
    // 300 fractions cover the largest case, 14 and 9, which needs 103.
    std::vector<double> r(300);
    for (double& x : r) x = copy.next();
    battle_picture(g);

    // For 14 committed and 9 enemies: own = 28, own_shot = 28 + 42 = 70, enemies = 73, used = 73 +
    // 27 + 3 = 103.
    const size_t own = 28;  // noise 8, beams 20
    const size_t own_shot = own + 3 * size_t(c.committed);
    const size_t enemies = own_shot + 3;
    const size_t used = enemies + 3 * size_t(c.enemy) + 3;
    // The generator stands exactly `used` draws on.
    Random24 replay = start;
    for (size_t k = 0; k < used; ++k) replay.next();
    EXPECT_EQ(replay.state, b.platform.random().state) << c.committed << "/" << c.enemy;
    // The first fraction picks the noise row, floor(r × 19) + 3, so a row from 3 to 21.
    EXPECT_EQ(g.combat.noise_row, float(std::floor(r[0] * 19) + 3));
    if (c.enemy > 0) {
      const size_t last = enemies + 3 * size_t(c.enemy - 1);
      // The last enemy's three draws set x in 180..464, y in 40..329 and the angle in 1..360.
      EXPECT_EQ(g.combat.enemy_x, float(std::floor(r[last] * 285) + 180));
      EXPECT_EQ(g.combat.enemy_y, float(std::floor(r[last + 1] * 290) + 40));
      EXPECT_EQ(g.combat.sprite_angle, std::floor(r[last + 2] * 360) + 1);
    } else if (c.committed > 0) {
      EXPECT_EQ(g.combat.sprite_angle, std::floor(r[own + 3 * size_t(c.committed - 1)] * 360) + 1);
    } else {
      EXPECT_EQ(g.combat.sprite_angle, 77);
    }
    // The final draw gives the shot colour, 9..15.
    EXPECT_EQ(g.combat.shot_colour, std::floor(r[used - 1] * 7) + 9);
    EXPECT_EQ(b.platform.page().path_angle, 0);
  }
}

// Ring i has radius 15i + 25 (40 up to 160 for i = 9) around the star at (320, 177). A ring counts
// as drawn when at least 3 of its 4 axis points have colour 1. Ten planets still give only 8
// rings.
TEST(BattlePicture, AtMostEightOrbits) {
  struct Case {
    int16_t planets;
    int rings;
  } cases[] = {{0, 0}, {3, 3}, {10, 8}};
  for (const auto& c : cases) {
    BattleGame b;
    Game& g = b.game;
    g.voyage.gate = 40;
    g.systems.system_planets[40] = c.planets;
    g.systems.system_star_colour[40] = 14;
    battle_picture(g);
    const Page& page = b.platform.page();
    EXPECT_EQ(pixel(page, 320, 177), 14);
    for (int i = 1; i <= 9; ++i) {
      const int radius = 15 * i + 25;
      int on_ring = 0;
      for (auto [x, y] :
           {std::pair{320 + radius, 177}, {320 - radius, 177}, {320, 177 - radius}, {320, 177 + radius}}) {
        if (pixel(page, x, y) == 1) ++on_ring;
      }
      EXPECT_EQ(on_ring >= 3, i <= c.rings) << c.planets << " planets, ring " << i;
    }
  }
}

}  // namespace
}  // namespace fleet

namespace fleet {
namespace {

// A Manual launch takes its battle step, pays its fuel and hands over to
// the transmission games.
TEST(CombatMenu, ManualLaunch) {
  // Enter on row 15 launches at once. 15 committed is cut to the 12 cruisers, and fuel drops by 12
  // × 0.35 = 4.2, to 39.8.
  AttackRun a;
  Game& g = a.g();
  g.combat.committed_cruisers = 15;  // capped at the 12 cruisers
  EXPECT_EQ(a.run("enter"), std::optional(Scene::TransmissionChain));
  EXPECT_EQ(g.combat.committed_cruisers, 12);
  EXPECT_EQ(g.stats.fuel, float(44 - 12 * double(float(0.35))));
  EXPECT_EQ(g.gains.gain_fuel, float(-12 * double(float(0.35))));
}

}  // namespace
}  // namespace fleet
