// End to end: a new game jumps to gate 2, hunts the two enemy cruisers
// there, launches three cruisers by hand and answers transmissions until the
// battle is won; then the turn after the victory.
//
// The runner takes a fixed script, and which game comes next depends on the
// draws. So the battle is played one answer at a time: each run replays the
// script so far, the state it leaves names the game now asking, and the next
// run adds an answer to it. Every answer's effect, with the battle step
// after it, is checked against what the rules allow from the state before.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "e2e/json_reader.hpp"
#include "e2e/runner_support.hpp"

namespace {

using fleet::testing::as_integer;
using fleet::testing::StateJson;
using namespace fleet::testing;

constexpr double kClock = 36000;

struct Screen {
  std::vector<std::string> rows;  // rows[0] is text row 1, as UTF-8
  StateJson state;

  long long integer(const char* name) const { return as_integer(state.at(name)); }
  float single(const char* name) const { return as_float(state.at(name)); }
  // ASCII text of row `row` from `column` (both from 1); other characters as '?'.
  std::string at(int row, int column, int length) const {
    const std::u32string wide = decode_utf8(rows.at(size_t(row - 1)));
    std::string out;
    for (char32_t c : wide.substr(size_t(column - 1), size_t(length))) out += c < 128 ? char(c) : '?';
    return out;
  }
};

Screen run_keys(const std::string& keys) {
  const ScratchFolder scratch = fresh_dir("manual_battle");
  const fs::path& dir = scratch.path();
  const RunnerRun run =
      run_runner(dir, {"--clock", std::to_string(kClock), "--keys", keys, "--text",
                       (dir / "text.txt").string(), "--state", (dir / "state.json").string()});
  EXPECT_EQ(run.exit_code, 0) << read_file(run.file("stderr"));
  Screen screen;
  screen.rows = lines_of(read_file(dir / "text.txt"));
  screen.state = parse_state(read_file(dir / "state.json"));
  return screen;
}

// The battle's figures: B, C, E, K, L.
struct Figures {
  float balance;
  int own, enemy, kills, lost;
  bool operator==(const Figures&) const = default;
};

Figures figures_of(const Screen& s) {
  return {s.single("power_balance"), int(s.integer("committed_cruisers")), int(s.integer("enemy_cruisers")),
          int(s.integer("enemy_kills")), int(s.integer("lost_cruisers"))};
}

std::string describe(const Figures& f) {
  return "B " + std::to_string(f.balance) + " C " + std::to_string(f.own) + " E " + std::to_string(f.enemy) +
         " K " + std::to_string(f.kills) + " L " + std::to_string(f.lost);
}

// One way a game may end: its figures and its reply (none: the last stays).
struct Outcome {
  Figures after;
  std::optional<std::string> reply;
};

Figures add(Figures f, double balance, int own_losses, int enemy_losses) {
  f.balance = float(double(f.balance) + balance);
  f.own -= own_losses;
  f.lost += own_losses;
  f.enemy -= enemy_losses;
  f.kills += enemy_losses;
  return f;
}

Figures with_balance(Figures f, float balance) {
  f.balance = balance;
  return f;
}

// The battle step: one loss or one kill for an extreme balance, and none
// from a side with no cruiser left.
Figures settle(Figures f) {
  if (f.balance < 1) {
    f.balance = 50;
    if (f.own > 0) f = add(f, 0, 1, 0);
  }
  if (f.balance > 99) {
    f.balance = 50;
    if (f.enemy > 0) f = add(f, 0, 0, 1);
  }
  return f;
}

// The answer this test gives each game, given what the screen shows.
std::string answer_for(int game, const Screen& s, const Figures& f) {
  const int population = int(s.integer("population"));
  switch (game) {
    case 2: return 2 * f.own >= f.enemy ? "y" : "n";
    case 3: return "s";
    case 4: return "r";
    case 5: return "n";
    case 6: return double(f.own) * s.single("fleet_condition") >= 50.0 * f.enemy ? "s" : "w";
    case 7: return double(f.own) * s.single("skills") >= 50.0 * f.enemy ? "e" : "p";
    case 9:
    case 11: return "y";
    case 10: return f.own > 1 ? "d" : "l";
    case 12: return std::to_string(population);
    case 13: return "1";
    case 14: {
      const int planets = int(as_integer(s.state.at("system_planets").at(size_t(s.integer("gate")))));
      const int named = std::stoi(s.at(26, 52, 4));
      return named <= planets ? "o" : "t";
    }
    case 15: return "e";
    default: return "";  // games 1 and 8 take no notice
  }
}

// What the rules allow game `game` answered with `answer` to do.
std::vector<Outcome> outcomes_of(int game, const std::string& answer, const Screen& s, const Figures& f) {
  switch (game) {
    case 1:
      return {{f, ""},
              {add(f, 0, 0, 1), "That's one less slug!!!     "},
              {add(f, 0, 1, 0), "You're killing our guys!    "},
              {add(f, 0, 1, 1), "You're killing our guys!    "}};
    case 2:
      if (answer == "y") {
        const Figures g = add(f, 10.0 * (2 * f.own - f.enemy), 0, 0);
        if (2 * f.own > f.enemy) return {{g, "Yeh! Take the fight to them!"}};
        if (2 * f.own < f.enemy) return {{g, "Damn! They outmaneuvered me!"}};
        return {{g, std::nullopt}};
      }
      if (2 * f.own > f.enemy) return {{add(f, -25, 0, 0), "We lost some ground captain!"}};
      return {{add(f, 20, 0, 0), "Good call, they moved fast! "}};
    case 3: return {{add(f, 35, 0, 0), "This enemy is way too cocky."}};
    case 4: return {{with_balance(f, float(double(f.balance) * 0.7)), "Thank you sir. I'm sorry... "}};
    case 5: return {{add(f, 0, 0, 1), "Cleanse that you parasites! "}};
    case 6:
      if (answer == "s") return {{add(f, 35, 0, 0), "They're built damn strong!  "}};
      return {{add(f, 25, 0, 0), "Yeah, the cruisers are weak."}};
    case 7:
      if (answer == "e") return {{add(f, 35, 0, 0), "We got skills and numbers!  "}};
      return {{add(f, 25, 0, 0), "This squad needs training!  "}};
    case 8: return {{f, "It`s like they read minds..."}};
    case 9:
    case 11: {
      // The roll decides; either way is allowed here.
      const double d = game == 9 ? 35 : 45;
      return {{add(f, d, 0, 0), "Skill and condition are key!"},
              {add(f, -d, 0, 0), "Skill and condition too low!"}};
    }
    case 10:
      if (answer == "d") return {{with_balance(add(f, 0, 1, 1), 82), "They died as true heroes.   "}};
      return {{f, "Live to fight another day.  "}};
    case 12: return {{add(f, 50, 0, 0), "I`m fighting for my family! "}};
    case 13: return {{add(f, 98, 0, 0), "Damn! I`m tired of this war!"}};
    case 14: {
      if (answer == "o") return {{add(f, 10, 0, 1), "That Zeth-Ul didn't see me! "}};
      const int planets = int(as_integer(s.state.at("system_planets").at(size_t(s.integer("gate")))));
      return {{add(f, 35, 0, 0), "Yeah, there's only  " + std::to_string(planets) + " "}};
    }
    case 15:
      return {{add(f, 10, 0, 1), "Good counting! Nailed `em!  "},
              {add(f, -20, 1, 0), "There weren`t enough comets!"}};
  }
  return {};
}

std::string padded(std::string reply) {
  reply.resize(28, ' ');
  return reply;
}

std::string token(const std::string& answer) {
  return answer.empty() ? " enter" : " \"" + answer + "\" enter";
}

TEST(ManualBattleEndToEnd, HuntAtGateTwoAndWinByHand) {
  // The jump to gate 2 and its turn, then "Hunt Nearby Zeth-Ul".
  std::string keys = new_game_keys() + " down down down down down enter enter space down down enter";
  // Three cruisers committed, the menu still open.
  keys += " right right right";
  const Screen menu = run_keys(keys);
  ASSERT_EQ(menu.integer("gate"), 2);
  ASSERT_EQ(menu.integer("enemy_cruisers"), 2);  // the hunt's rule at gates 2 to 5
  ASSERT_EQ(menu.integer("committed_cruisers"), 3);
  ASSERT_EQ(menu.single("power_balance"), 50);

  // The launch: its battle step draws the first game.
  keys += " enter";
  Screen now = run_keys(keys);
  const float fuel_per_cruiser = menu.single("fuel_per_cruiser");
  const float launched_fuel = float(double(menu.single("fuel")) - 3.0 * double(fuel_per_cruiser));
  EXPECT_EQ(now.single("fuel"), launched_fuel);
  EXPECT_EQ(now.single("gain_fuel"), float(-(3.0 * double(fuel_per_cruiser))));
  EXPECT_EQ(figures_of(now), (Figures{50, 3, 2, 0, 0}));

  int games = 0;
  while (now.integer("enemy_cruisers") > 0) {
    ASSERT_LT(++games, 40) << "the battle does not end";
    ASSERT_GE(now.integer("committed_cruisers"), 1) << "the battle was lost";
    const int game = int(now.integer("transmission_id"));
    ASSERT_GE(game, 1);
    ASSERT_LE(game, 15);
    const Figures before = figures_of(now);
    const std::string answer = answer_for(game, now, before);
    const std::vector<Outcome> allowed = outcomes_of(game, answer, now, before);

    keys += token(answer);
    const Screen next = run_keys(keys);
    const Figures after = figures_of(next);
    // A won battle is at the outcome's prompt, which has cleared the battle's
    // counters; the last game then shows in the cruisers lost.
    const bool won = after.enemy <= 0;
    bool matched = false;
    for (const Outcome& o : allowed) {
      const Figures settled = settle(o.after);
      if (won) {
        if (settled.enemy > 0) continue;
        if (menu.integer("cruisers") - next.integer("cruisers") != settled.lost) continue;
      } else {
        if (settled != after) continue;
        // The reply stays on row 24 while the battle goes on.
        if (o.reply && next.at(24, 31, 28) != padded(*o.reply)) continue;
      }
      matched = true;
    }
    EXPECT_TRUE(matched) << "game " << game << " answered \"" << answer << "\" from " << describe(before)
                         << " gave " << describe(after) << ", reply " << next.at(24, 31, 28);
    if (!won) {
      EXPECT_EQ(next.integer("previous_transmission_id"), game);
      EXPECT_NE(next.integer("transmission_id"), game);
    }
    if (game != 12 && game != 13 && game != 8) {
      EXPECT_EQ(next.state.at("transmission_answer").get<std::string>(), answer) << "game " << game;
    }
    now = next;
  }

  // The outcome box after a victory, waiting for Enter.
  EXPECT_NE(now.at(6, 23, 35).find(" VICTORY! "), std::string::npos) << now.at(6, 23, 35);
  EXPECT_EQ(now.single("battle_lost"), 0);
  const int k = 2;
  const int n = int(menu.integer("cruisers")) - int(now.integer("cruisers"));
  EXPECT_EQ(now.integer("committed_cruisers"), 0);
  EXPECT_EQ(now.integer("lost_cruisers"), 0);
  EXPECT_EQ(now.integer("enemy_kills"), 0);
  EXPECT_EQ(now.single("gain_fuel"), 0);
  EXPECT_EQ(now.single("fuel"), float(double(launched_fuel) + 2.0 + k * 2.9));
  EXPECT_EQ(now.single("minerals"), float(double(menu.single("minerals")) + 6.7 + k * 10.7));
  EXPECT_EQ(now.single("gain_minerals"), float(k * 10.7 + 6.7));
  EXPECT_EQ(now.single("fleet_condition"), float(double(menu.single("fleet_condition")) * 0.9 - k));
  EXPECT_EQ(now.integer("population"), menu.integer("population") - 18 * n);
  const float morale = float(double(menu.single("morale")) + 3 + 2.0 * k);
  EXPECT_EQ(now.single("morale"), float(double(morale) - 2.0 * n));
  EXPECT_EQ(now.single("biohealth"), float(double(menu.single("biohealth")) + 3 + k));
  EXPECT_EQ(now.single("law_order"), float(double(menu.single("law_order")) + 2 + k));
  EXPECT_EQ(now.integer("enemy_approach"), menu.integer("enemy_approach") + 1);
  // Food gains 1 + j/10 per kill for j of 1..10, water 1 + 0..9.
  const double food = menu.single("food");
  bool food_allowed = false;
  for (int j = 1; j <= 10; ++j) food_allowed |= now.single("food") == float(food + 1 + (j / 10.0) * k);
  EXPECT_TRUE(food_allowed) << now.single("food");
  const double water = menu.single("water");
  bool water_allowed = false;
  for (int j = 0; j < 5 * k; ++j) water_allowed |= now.single("water") == float(water + 1 + j);
  EXPECT_TRUE(water_allowed) << now.single("water");

  // Enter: the turn after the victory runs on the battle's figures.
  keys += " enter";
  const Screen turn = run_keys(keys);
  EXPECT_EQ(turn.integer("enemy_cruisers"), 0);
  EXPECT_EQ(turn.integer("gate"), 2);
  EXPECT_EQ(turn.integer("enemy_approach"), now.integer("enemy_approach") + 2);
  EXPECT_EQ(turn.integer("population_before_turn"), now.integer("population"));
  EXPECT_EQ(turn.single("food_before"), now.single("food"));
  EXPECT_EQ(turn.single("water_before"), now.single("water"));
  EXPECT_EQ(turn.integer("committed_cruisers"), 0);
  EXPECT_EQ(turn.single("battle_lost"), 0);
}

}  // namespace
