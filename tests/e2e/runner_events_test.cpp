// The idle pass end to end: from a new game the fleet jumps and taxes,
// turn after turn, until a warning, a rescue, a random event and a sabotage
// come. Each is checked on two runs of the same script: one ended with Esc
// on the first command-menu pass after the turn (the triggers armed, the
// idle pass not yet run), one left to run its idle passes. What the second
// shows is worked out from the first by the game's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "e2e/json_reader.hpp"
#include "e2e/runner_support.hpp"

namespace fleet {
namespace {

namespace fs = std::filesystem;
using testing::StateJson;
using namespace fleet::testing;

// The clock whose rolls bring all four within twenty steps.
constexpr double kClock = 31020;

// From "Assign Crew": the jump menu, its first system, a key to leave
// hyperspace. The jump's turn puts the marker back on "Assign Crew".
const std::string kFirstJump = "down down down down down enter enter space";
// From "Assign Crew": "Tax the Fleet". The marker stays there.
const std::string kTax = "down down down enter";
// From "Tax the Fleet": the jump.
const std::string kJumpAfterTax = "down down enter enter space";

// The first `count` steps: a jump, then tax and jump by turns.
std::string steps(int count) {
  std::string keys = new_game_keys();
  for (int i = 0; i < count; ++i) {
    keys += " ";
    keys += i == 0 ? kFirstJump : (i % 2 == 1 ? kTax : kJumpAfterTax);
  }
  return keys;
}

struct Outputs {
  StateJson state;
  std::vector<std::string> sounds;
  std::vector<std::u32string> text;
};

Outputs run_keys(const std::string& name, const std::string& keys) {
  const ScratchFolder scratch = fresh_dir(name);
  const fs::path& dir = scratch.path();
  const RunnerRun run = run_runner(
      dir, {"--clock", std::to_string(kClock), "--keys", keys, "--state", (dir / "state.json").string(),
            "--sounds", (dir / "sounds.log").string(), "--text", (dir / "text.txt").string()});
  EXPECT_EQ(run.exit_code, 0) << read_file(run.file("stderr"));
  Outputs out;
  out.state = parse_state(read_file(dir / "state.json"));
  out.sounds = lines_of(read_file(dir / "sounds.log"));
  for (const std::string& line : lines_of(read_file(dir / "text.txt"))) out.text.push_back(decode_utf8(line));
  return out;
}

// The state the turn of the last step left, before any idle pass.
Outputs before_idle(const std::string& name, int count) {
  return run_keys(name + "_before", steps(count) + " esc");
}

float F(double x) { return static_cast<float>(x); }

const char* const kStatNames[10] = {"food",   "water",     "fuel",   "minerals",  "fleet_condition",
                                    "morale", "biohealth", "skills", "law_order", "science"};

struct Stats {
  float v[10];
  float& operator[](const char* name) {
    for (int i = 0; i < 10; ++i)
      if (std::string(kStatNames[i]) == name) return v[i];
    throw std::runtime_error(name);
  }
  // The refresh's clamps: four resources 0..140, six statistics 0..100.
  void clamp() {
    for (int i = 0; i < 10; ++i) v[i] = std::clamp(v[i], 0.0f, i < 4 ? 140.0f : 100.0f);
  }
  float total() const {
    double sum = 0;
    for (float x : v) sum += double(x);
    return F(sum);
  }
};

Stats stats_of(const StateJson& state) {
  Stats s;
  for (int i = 0; i < 10; ++i) s.v[i] = as_float(state.at(kStatNames[i]));
  return s;
}

void expect_stats(const StateJson& state, const Stats& expected, const char* what) {
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(as_float(state.at(kStatNames[i])), expected.v[i]) << what << " " << kStatNames[i];
}

long long integer(const StateJson& state, const char* key) { return as_integer(state.at(key)); }
float single(const StateJson& state, const char* key) { return as_float(state.at(key)); }

// The sounds the idle passes played after the run before them stopped.
std::vector<std::string> sounds_after(const Outputs& before, const Outputs& after) {
  // The Esc run ends with the program's end; everything up to the turn's
  // last sound is shared.
  size_t shared = 0;
  while (shared < before.sounds.size() && shared < after.sounds.size() &&
         before.sounds[shared] == after.sounds[shared])
    ++shared;
  return {after.sounds.begin() + static_cast<long>(shared), after.sounds.end()};
}

// Columns 47 to 59 of a text row (1-based).
std::u32string box_cells(const Outputs& out, int row) { return out.text.at(row - 1).substr(46, 13); }

void expect_box(const Outputs& out, int top_row, const std::vector<std::u32string>& rows, const char* what) {
  EXPECT_EQ(box_cells(out, top_row), U"╔═══════════╗") << what;
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(box_cells(out, top_row + 1 + int(i)), U"║" + rows[i] + U"║") << what << " row " << i;
  EXPECT_EQ(box_cells(out, top_row + 1 + int(rows.size())), U"╚═══════════╝") << what;
}

void expect_pass_cancelled(const StateJson& state, const char* what) {
  EXPECT_EQ(single(state, "spy_roll"), 0) << what;
  EXPECT_EQ(single(state, "sabotage_pending"), 0) << what;
  EXPECT_EQ(single(state, "population_warned"), 1) << what;
  EXPECT_EQ(single(state, "condition_warned"), 1) << what;
  EXPECT_EQ(single(state, "biohealth_warned"), 1) << what;
}

TEST(EventsEndToEnd, AFleetConditionWarningAfterTheSecondTax) {
  const Outputs before = before_idle("warning", 4);
  const Outputs after = run_keys("warning", steps(4));
  const StateJson& b = before.state;
  const StateJson& a = after.state;

  // The turn cleared the flags; the pass warns of what is at or below its limit.
  ASSERT_EQ(single(b, "condition_warned"), 0);
  ASSERT_LE(single(b, "fleet_condition"), 20.0f);
  ASSERT_GT(integer(b, "population"), 500);
  ASSERT_GT(single(b, "biohealth"), 20.0f);
  ASSERT_EQ(single(b, "event_roll"), 0);
  EXPECT_EQ(single(a, "condition_warned"), 1);
  EXPECT_EQ(single(a, "population_warned"), 0);
  EXPECT_EQ(single(a, "biohealth_warned"), 0);
  // A warning changes nothing and plays nothing.
  expect_stats(a, stats_of(b), "warning");
  EXPECT_EQ(integer(a, "population"), integer(b, "population"));
  EXPECT_TRUE(sounds_after(before, after).empty());
  expect_box(after, 11,
             {U"   Fleet   ", U" Condition ", U"  is crazy ", U"    LOW    ", U"           ", U"  You are  ",
              U" probably  ", U"  gonna    ", U"   DIE!!   "},
             "warning");
}

TEST(EventsEndToEnd, TheLumariJoinAFailingFleet) {
  const Outputs before = before_idle("lumari", 11);
  const Outputs after = run_keys("lumari", steps(11));
  const StateJson& b = before.state;
  const StateJson& a = after.state;

  Stats s = stats_of(b);
  const float total = s.total();
  ASSERT_LT(total, 400.0f);
  ASSERT_LE(integer(b, "population"), 2499);
  ASSERT_EQ(single(b, "lumari_joined"), 0);
  ASSERT_EQ(single(b, "teveli_returned"), 0);  // gate 7: no Teveli yet
  ASSERT_EQ(integer(b, "gate"), 7);
  EXPECT_EQ(single(a, "stat_total"), total);

  s["food"] = F(double(s["food"]) + 15);
  s["water"] = F(double(s["water"]) + 15);
  s["fuel"] = F(double(s["fuel"]) + 10);
  s["morale"] = 100;
  s["law_order"] = 90;
  s["minerals"] = F(double(s["minerals"]) + 50);
  s["fleet_condition"] = std::max(s["fleet_condition"], 50.0f);
  s["biohealth"] = std::max(s["biohealth"], 50.0f);
  s["skills"] = F(double(s["skills"]) + 10);
  s["science"] = F(double(s["science"]) + 15);
  s.clamp();
  expect_stats(a, s, "lumari");
  EXPECT_EQ(integer(a, "population"), integer(b, "population") + 937);
  EXPECT_EQ(integer(a, "population_ever"), integer(b, "population_ever") + 937);
  EXPECT_EQ(integer(a, "cruisers"), integer(b, "cruisers") + 15);
  EXPECT_EQ(single(a, "lumari_joined"), 1);
  EXPECT_EQ(single(a, "event_roll"), single(b, "event_roll"));
  expect_pass_cancelled(a, "lumari");
  EXPECT_EQ(sounds_after(before, after), std::vector<std::string>{"play snd_lumari"});
  expect_box(after, 10,
             {U" You find  ", U" wrecks    ", U" drifting  ", U" in space. ", U" 937 Lumari", U" join your ",
              U" fleet!    ", U" A race of ", U" beauty and", U" wits!     "},
             "lumari");
}

TEST(EventsEndToEnd, ARhinoRaidAfterATaxTurn) {
  const Outputs before = before_idle("rhino", 12);
  const Outputs after = run_keys("rhino", steps(12));
  const StateJson& b = before.state;
  const StateJson& a = after.state;

  // The turn's sum was above 550 and drew 40.
  ASSERT_GT(single(b, "stat_total"), 550.0f);
  ASSERT_EQ(single(b, "event_roll"), 40);
  Stats s = stats_of(b);
  s["biohealth"] = F(double(s["biohealth"]) * 0.6);
  s["fleet_condition"] = F(double(s["fleet_condition"]) * 0.6);
  s["morale"] = F(double(s["morale"]) * 0.6);
  s["law_order"] = 90;
  expect_stats(a, s, "rhino");
  EXPECT_EQ(integer(a, "population"), integer(b, "population") - 54);
  EXPECT_EQ(integer(a, "cruisers"), std::max(0LL, integer(b, "cruisers") - 2));
  EXPECT_EQ(single(a, "event_roll"), 0);
  expect_pass_cancelled(a, "rhino");
  // The rescue step measures the fleet after the raid; the Lumari came before.
  EXPECT_EQ(single(a, "stat_total"), s.total());
  EXPECT_EQ(sounds_after(before, after), std::vector<std::string>{"play snd_glorvenic"});
  expect_box(after, 10,
             {U" Strange   ", U" rhino type", U" aliens    ", U" launch a  ", U" hit & run ", U" on the    ",
              U" fleet.    ", U" You take  ", U" damage but", U" fortify.  "},
             "rhino");
}

TEST(EventsEndToEnd, SabotageAndTheSpySignalAtGate11) {
  const Outputs before = before_idle("sabotage", 19);
  // The menu's pass finds no key and runs the idle pass: the sabotage, then
  // the spy signal, whose box waits for Enter.
  const Outputs waiting = run_keys("sabotage_box", steps(19) + " wait:0");
  // Enter answers it and the battle follows.
  const Outputs after = run_keys("sabotage", steps(19) + " wait:0 enter");
  const StateJson& b = before.state;
  const StateJson& w = waiting.state;
  const StateJson& a = after.state;

  ASSERT_EQ(integer(b, "gate"), 11);
  ASSERT_EQ(single(b, "sabotage_pending"), 1);
  ASSERT_EQ(single(b, "spy_roll"), 1);
  ASSERT_GT(integer(b, "cruisers"), 0);
  ASSERT_NE(single(b, "event_roll"), 5);  // no event takes the pass
  const long long cruisers = integer(b, "cruisers") - 1;
  EXPECT_EQ(integer(w, "cruisers"), cruisers);
  EXPECT_EQ(single(w, "sabotage_pending"), 0);
  EXPECT_EQ(single(w, "spy_roll"), 0);
  // The spy rule at gate 11: nearest((floor(r × 11) + 20) / 10) + 1 is 3
  // or 4, then the spies' term, then at least 3.
  const float spies = single(b, "job_spies");
  const long long spy_term = std::llround(std::nearbyint((300.0 - spies) / 100.0));
  const long long enemy = integer(w, "enemy_cruisers");
  EXPECT_TRUE(enemy == std::max(3LL, 3 + spy_term) || enemy == std::max(3LL, 4 + spy_term)) << enemy;
  expect_stats(w, stats_of(b), "sabotage");
  // The count on the cruisers box's border and the crew aboard one column
  // right of its place.
  auto number = [](long long n) {
    const std::string digits = std::to_string(n);
    return U" " + std::u32string(digits.begin(), digits.end());
  };
  const std::u32string count = number(cruisers) + U" ═";
  EXPECT_EQ(waiting.text.at(22).substr(12, count.size()), count);
  const std::u32string crew = number(cruisers * 18) + U"  ";
  EXPECT_EQ(waiting.text.at(26).substr(21, crew.size()), crew);
  // The spy signal's box covers the sabotage box.
  expect_box(waiting, 10,
             {U" Someone on", U" the fleet ", U" sent a    ", U" signal to ", U" Zeth-Ul   ", U" scouts.   ",
              U" Damn them!", U" You need  ", U" spies!!   ", U" Hit enter "},
             "spy signal");

  // After Enter: spies raised to at least 200, the threat capped at 15, the
  // battle music, then the attack screen against the same enemy.
  EXPECT_EQ(integer(a, "enemy_approach"), std::min(integer(w, "enemy_approach"), 15LL));
  EXPECT_EQ(integer(a, "enemy_cruisers"), enemy);
  // The attack screen's panel refresh covers a crew deficit that the new
  // spies made by taking 50 back.
  const float raised = std::max(spies, 200.0f);
  const float spies_after = single(a, "job_spies");
  EXPECT_TRUE(spies_after == raised || (spies_after == raised - 50 && integer(a, "free_crew") >= 0))
      << spies_after;
  const std::vector<std::string> heard = sounds_after(before, after);
  const std::vector<std::string> expected{"play snd_attack_h1", "play snd_attack_h2", "stop mus_battle",
                                          "stop mus_danger",    "stop mus_hyper",     "stop mus_orbit",
                                          "stop mus_space",     "loop mus_battle",    "play snd_cleansing"};
  ASSERT_GE(heard.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(heard.begin(), heard.begin() + long(expected.size())), expected);
}

}  // namespace
}  // namespace fleet
