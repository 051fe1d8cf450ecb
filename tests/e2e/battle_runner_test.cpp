// Battles end to end through the headless runner. Each script is run to a
// few stopping places (the combat menu, the outcome's prompt, the command
// menu after the turn); the test works out from the state at one stop what
// the rules make of the next, with its own copy of the 24-bit generator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "e2e/json_reader.hpp"
#include "e2e/runner_support.hpp"

namespace fleet {
namespace {

namespace fs = std::filesystem;
using testing::StateJson;
using namespace fleet::testing;

float f(double x) { return float(x); }
double D(float x) { return double(x); }

struct Generator {
  uint32_t state = 0;
  double next() {
    state = (state * 16598013u + 12820163u) & 0xFFFFFF;
    return double(float(state) / 16777216.0f);
  }
  void skip(int n) {
    for (int i = 0; i < n; ++i) next();
  }
  double roll(double n, double offset) { return std::floor(next() * n) + offset; }
};

constexpr int kStarMapDraws = 1500;  // three for each of 500 stars
constexpr double kFuelPerCruiser = double(0.35f);

StateJson run_to(const std::string& name, int clock, const std::string& keys) {
  const ScratchFolder scratch = fresh_dir(name);
  const fs::path& dir = scratch.path();
  const RunnerRun run = run_runner(
      dir, {"--clock", std::to_string(clock), "--keys", keys, "--state", (dir / "state.json").string()});
  EXPECT_EQ(run.exit_code, 0) << read_file(run.file("stderr"));
  return parse_state(read_file(run.file("state.json")));
}

// The battle's working values as the rules leave them.
struct Battle {
  Generator rng;
  int committed = 0, enemy = 0, kills = 0, lost = 0;
  float condition = 0, skills = 0;
  int16_t transmission_id = 0, previous_transmission_id = 0;
  float noise_row = 0, attack_roll = 0, sound_pick = 0, enemy_x = 0, enemy_y = 0;
  int16_t sprite_angle = 0, shot_colour = 0;

  double strength() const { return committed * (D(condition) + D(skills)); }

  void picture() {
    noise_row = f(rng.roll(19, 3));
    rng.skip(7 + 20);  // the noise glyphs, then four beams of five draws
    for (int i = 0; i < committed; ++i) {
      sprite_angle = int16_t(rng.roll(360, 1));
      rng.skip(2);
    }
    rng.skip(2);
    shot_colour = int16_t(rng.roll(7, 9));
    for (int i = 0; i < enemy; ++i) {
      enemy_x = f(rng.roll(285, 180));
      enemy_y = f(rng.roll(290, 40));
      sprite_angle = int16_t(rng.roll(360, 1));
    }
    rng.skip(2);
    shot_colour = int16_t(rng.roll(7, 9));
  }

  // The battle step with the balance at 50: the next game, the star map, the
  // picture. True when no enemy is left.
  bool step() {
    previous_transmission_id = transmission_id;
    do {
      transmission_id = int16_t(rng.roll(15, 1));
    } while (transmission_id == previous_transmission_id);
    rng.skip(kStarMapDraws);
    picture();
    return enemy <= 0;
  }

  // The automatic battle after the launch step; true for a victory.
  bool automatic() {
    for (;;) {
      const double range = strength() + 100.0 * enemy;
      attack_roll = f(std::floor(double(f(rng.next() * range + 1.0))));
      if (D(attack_roll) <= strength()) {
        --enemy;
        ++kills;
      } else {
        --committed;
        ++lost;
      }
      rng.next();  // the quote
      sound_pick = f(rng.roll(2, 1));
      if (step()) return true;
      if (committed <= 0) return false;
    }
  }
};

// From the combat menu (state `m`) through an automatic battle with
// `committed` cruisers to the outcome's prompt: the values `p` must hold.
void expect_battle_outcome(const StateJson& m, int committed, const StateJson& p, bool expect_victory) {
  Battle b;
  b.rng.state = uint32_t(as_integer(m.at("random_state")));
  b.committed = committed;
  b.enemy = int(as_integer(m.at("enemy_cruisers")));
  b.condition = as_float(m.at("fleet_condition"));
  b.skills = as_float(m.at("skills"));
  b.transmission_id = int16_t(as_integer(m.at("transmission_id")));
  ASSERT_FALSE(b.step());
  float fuel = f(D(as_float(m.at("fuel"))) - committed * kFuelPerCruiser);
  const bool victory = b.automatic();
  ASSERT_EQ(victory, expect_victory) << "the script expects the other outcome";

  // The outcome.
  b.rng.skip(kStarMapDraws);
  b.rng.next();  // the quote
  float minerals = as_float(m.at("minerals")), food = as_float(m.at("food")), water = as_float(m.at("water"));
  float gain_minerals = 0, gain_food = 0, gain_water = 0;
  const double k = b.kills, n = b.lost;
  if (victory) {
    minerals = f(D(minerals) + 6.7 + k * 10.7);
    gain_minerals = f(k * 10.7 + 6.7);
    fuel = f(D(fuel) + 2.0 + k * 2.9);
    const float food_before = food;
    food = f(D(food) + 1.0 + (b.rng.roll(10, 1)) / 10.0 * k);
    gain_food = f(D(food) - D(food_before));
    const float water_before = water;
    water = f(D(water) + 1.0 + std::floor(b.rng.next() * 5.0 * k));
    gain_water = f(D(water) - D(water_before));
  }
  b.rng.skip(2 * 200);  // the specks
  const float condition = f(D(as_float(m.at("fleet_condition"))) * 0.9 - k);
  const long long population = as_integer(m.at("population")) - b.lost * 18;
  float morale = as_float(m.at("morale")), bio = as_float(m.at("biohealth")), law = as_float(m.at("law_order"));
  long long threat = as_integer(m.at("enemy_approach"));
  if (victory) {
    morale = f(D(morale) + 3.0 + 2.0 * k);
    morale = f(D(morale) - 2.0 * n);
    bio = f(D(bio) + 3.0 + k);
    law = f(D(law) + 2.0 + k);
    ++threat;
  }

  struct FloatCase {
    const char* key;
    float value;
  } floats[] = {
      {"minerals", minerals},
      {"fuel", fuel},
      {"food", food},
      {"water", water},
      {"fleet_condition", condition},
      {"morale", morale},
      {"biohealth", bio},
      {"law_order", law},
      {"gain_minerals", gain_minerals},
      {"gain_food", gain_food},
      {"gain_water", gain_water},
      {"gain_fuel", 0},
      {"attack_roll", b.attack_roll},
      {"sound_pick", b.sound_pick},
      {"noise_row", b.noise_row},
      {"enemy_x", b.enemy_x},
      {"enemy_y", b.enemy_y},
      {"power_balance", 50},
      {"battle_lost", victory ? 0.0f : 1.0f},
      {"cursor_row", 16},  // "+Cruisers & Auto" until the prompt is answered
  };
  for (const FloatCase& c : floats) EXPECT_EQ(as_float(p.at(c.key)), c.value) << c.key;

  struct IntegerCase {
    const char* key;
    long long value;
  } integers[] = {
      {"random_state", b.rng.state},
      {"population", population},
      {"cruisers", as_integer(m.at("cruisers")) - b.lost},
      {"committed_cruisers", 0},
      {"enemy_kills", 0},
      {"lost_cruisers", 0},
      {"enemy_cruisers", victory ? 0 : b.enemy},
      {"enemy_approach", threat},
      {"transmission_id", b.transmission_id},
      {"previous_transmission_id", b.previous_transmission_id},
      {"sprite_angle", b.sprite_angle},
      {"shot_colour", b.shot_colour},
  };
  for (const IntegerCase& c : integers) EXPECT_EQ(as_integer(p.at(c.key)), c.value) << c.key;
}

// The turn that follows a victory starts from the outcome's values, with
// the threat one step nearer for the battle and two for the turn.
void expect_turn_after_victory(const StateJson& p, const StateJson& t) {
  EXPECT_EQ(as_integer(t.at("population_before_turn")), as_integer(p.at("population")));
  EXPECT_EQ(as_float(t.at("food_before")), as_float(p.at("food")));
  EXPECT_EQ(as_float(t.at("water_before")), as_float(p.at("water")));
  EXPECT_EQ(as_float(t.at("minerals_before")), as_float(p.at("minerals")));
  EXPECT_EQ(as_integer(t.at("cruisers")), as_integer(p.at("cruisers")));
  EXPECT_EQ(as_float(t.at("fuel_before")), as_float(p.at("fuel")));
  EXPECT_EQ(as_integer(t.at("enemy_approach")), as_integer(p.at("enemy_approach")) + 2);
  EXPECT_EQ(as_integer(t.at("enemy_cruisers")), 0);
  EXPECT_EQ(as_float(t.at("cursor_row")), 4);
}

// A new game waits twice; the threat runs out at the second turn's end.
const std::string kIntoTheAmbush = new_game_keys() + "down down down down down down enter enter";
const std::string kTwelveRights = " right right right right right right right right right right right right";

TEST(BattleRunner, ANewGameWaitedIntoTheAmbushWinsAutomatically) {
  constexpr int kClock = 36000;
  const std::string to_menu = kIntoTheAmbush + " space";
  const std::string to_prompt = to_menu + kTwelveRights + " down enter";
  const StateJson m = run_to("ambush_menu", kClock, to_menu);
  const StateJson p = run_to("ambush_prompt", kClock, to_prompt);
  const StateJson t = run_to("ambush_turn", kClock, to_prompt + " enter");

  // The ambush at gate 1 with 200 spies: 10 − 2, raised to 9; threat 15.
  EXPECT_EQ(as_integer(m.at("enemy_cruisers")), 9);
  EXPECT_EQ(as_integer(m.at("enemy_approach")), 15);
  EXPECT_EQ(as_integer(m.at("beam_frames")), 1);
  EXPECT_EQ(as_float(m.at("cursor_row")), 15);
  ASSERT_EQ(as_integer(m.at("cruisers")), 12);
  expect_battle_outcome(m, 12, p, true);
  expect_turn_after_victory(p, t);
}

TEST(BattleRunner, ADefeatLeadsToASecondAmbushKeepingTheEnemiesLeft) {
  constexpr int kClock = 36000;
  const std::string to_menu = kIntoTheAmbush + " space";
  const std::string to_prompt = to_menu + " right down enter";
  const StateJson m = run_to("defeat_menu", kClock, to_menu);
  const StateJson p = run_to("defeat_prompt", kClock, to_prompt);
  const StateJson m2 = run_to("defeat_again", kClock, to_prompt + " enter space");
  expect_battle_outcome(m, 1, p, false);

  // The second ambush: the threat is 15, so the enemies left stay; the
  // strike falls on the outcome's values.
  Generator rng{uint32_t(as_integer(p.at("random_state")))};
  rng.skip(2 * 500 + 12);  // the specks, one frame of beams
  const long long population = std::llround(std::nearbyint(double(as_integer(p.at("population"))) * 0.9)) - 100;
  auto clamp = [](float v, float hi) { return v < 0 ? 0.0f : v > hi ? hi : v; };
  struct FloatCase {
    const char* key;
    float value;
  } floats[] = {
      {"food", clamp(f(D(as_float(p.at("food"))) * 0.6), 140)},
      {"water", clamp(f(D(as_float(p.at("water"))) * 0.6), 140)},
      {"minerals", clamp(f(D(as_float(p.at("minerals"))) * 0.6), 140)},
      {"morale", clamp(f(D(as_float(p.at("morale"))) * 0.5), 100)},
      {"fleet_condition", clamp(f(D(as_float(p.at("fleet_condition"))) * 0.7), 100)},
      {"biohealth", clamp(f(D(as_float(p.at("biohealth"))) * 0.7), 100)},
      {"law_order", clamp(f(D(as_float(p.at("law_order"))) * 0.7), 100)},
      {"fuel", as_float(p.at("fuel"))},
      {"cruiser_progress", 0},
      {"power_balance", 50},
      {"battle_lost", 0},
      {"cursor_row", 15},
  };
  for (const FloatCase& c : floats) EXPECT_EQ(as_float(m2.at(c.key)), c.value) << c.key;

  Battle b;
  b.rng = rng;
  b.enemy = int(as_integer(p.at("enemy_cruisers")));
  b.transmission_id = 0;
  b.step();
  b.rng.skip(2 * b.enemy);  // the enemy icons
  struct IntegerCase {
    const char* key;
    long long value;
  } integers[] = {
      {"population", population},
      {"enemy_cruisers", as_integer(p.at("enemy_cruisers"))},
      {"enemy_approach", 15},
      {"committed_cruisers", 0},
      {"cruisers", as_integer(p.at("cruisers"))},
      {"beam_frames", as_integer(p.at("beam_frames")) + 1},
      {"transmission_id", b.transmission_id},
      {"random_state", b.rng.state},
  };
  for (const IntegerCase& c : integers) EXPECT_EQ(as_integer(m2.at(c.key)), c.value) << c.key;
  EXPECT_GT(as_integer(m2.at("enemy_cruisers")), 0);
}

// Row 25 right of the transmissions box (columns 59 to 80): the box's
// border and the roster-costs panel. The raw row comes along for messages.
struct RightOfCommBox {
  std::u32string cells;
  std::string row;
};

RightOfCommBox right_of_comm_box(const std::string& name, const std::string& keys) {
  const ScratchFolder scratch = fresh_dir(name);
  const fs::path& dir = scratch.path();
  const RunnerRun run =
      run_runner(dir, {"--clock", "36000", "--keys", keys, "--text", (dir / "text.txt").string()});
  EXPECT_EQ(run.exit_code, 0) << read_file(run.file("stderr"));
  const std::vector<std::string> rows = lines_of(read_file(run.file("text.txt")));
  if (rows.size() < 25) return {};
  const std::u32string row = decode_utf8(rows[24]);
  return {row.size() >= 80 ? row.substr(58, 22) : row, rows[24]};
}

// Every quote is printed at row 25, column 31, over the one before it: it
// must fill the box and end at its border, whoever wins and whatever
// follows, or its tail stays in the panel beside the box.
TEST(BattleRunner, RadioQuotesLeaveThePanelRightOfTheBoxAsItWas) {
  const std::string to_menu = kIntoTheAmbush + " space";
  const RightOfCommBox before = right_of_comm_box("comm_box_menu", to_menu);
  ASSERT_EQ(before.cells.size(), 22u) << before.row;
  const struct {
    const char* name;
    std::string keys;
  } after[] = {
      {"comm_box_victory", to_menu + kTwelveRights + " down enter"},
      {"comm_box_after_victory", to_menu + kTwelveRights + " down enter enter"},
      {"comm_box_defeat", to_menu + " right down enter"},
      {"comm_box_next_ambush", to_menu + " right down enter enter space"},
  };
  for (const auto& c : after) {
    const RightOfCommBox now = right_of_comm_box(c.name, c.keys);
    EXPECT_TRUE(now.cells == before.cells) << c.name << "\nbefore: " << before.row << "\nafter:  " << now.row;
  }
}

TEST(BattleRunner, AHuntAtGate2WinsAutomatically) {
  constexpr int kClock = 36000;
  // Jump one system ahead, leave hyperspace, then hunt.
  const std::string to_menu = new_game_keys() + "down down down down down enter enter space down down enter";
  const std::string to_prompt = to_menu + kTwelveRights + " down enter";
  const StateJson m = run_to("hunt_menu", kClock, to_menu);
  const StateJson p = run_to("hunt_prompt", kClock, to_prompt);
  const StateJson t = run_to("hunt_turn", kClock, to_prompt + " enter");

  ASSERT_EQ(as_integer(m.at("gate")), 2);
  EXPECT_EQ(as_integer(m.at("enemy_cruisers")), 2);  // every hunt at gates 2 to 5
  ASSERT_EQ(as_integer(m.at("cruisers")), 12);
  expect_battle_outcome(m, 12, p, true);
  expect_turn_after_victory(p, t);
}

}  // namespace
}  // namespace fleet
