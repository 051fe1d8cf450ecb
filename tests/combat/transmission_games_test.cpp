// The transmission games of a manual battle: each game's answers and what
// they do, the order of the random draws, the battle step after a game and
// the chain that plays one game after another.
#include "combat/transmission_games.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "combat/combat.hpp"
#include "fleet/fleet.hpp"
#include "panels/panels.hpp"
#include "test_support.hpp"

namespace fleet {
namespace {

using testing::set_new_game_values;
using testing::source_data_dir;

// The generator's constants: kInverseMultiplier times kMultiplier is 1 modulo 2^24 (16598013 ≡
// −179203, and 179203 × 602453 = 6435 × 2^24 − 1), so step_back exactly undoes step and
// arrange_draws can walk the cycle backwards.
constexpr uint32_t kMultiplier = 16598013u, kIncrement = 12820163u, kInverseMultiplier = 602453u;
constexpr uint32_t kMask = 0xFFFFFFu;
// Printed on the reply row by the Battle constructor, so a test can tell whether a game overwrote
// the reply, cleared it or left it alone.
constexpr const char* kPrevious = "an earlier reply............";
constexpr const char* kInvalid = "Those were not the options! ";

// A backend that lets a test look at the game whenever it asks for a key.
struct HookBackend : HeadlessBackend {
  // Called before the base backend serves the key request, so the hook sees the game exactly as it
  // stands when the game first waits for input.
  std::function<void()> on_key_wanted;
  std::vector<double> waits;
  void key_wanted(KeyQueue& keys) override {
    if (on_key_wanted) on_key_wanted();
    HeadlessBackend::key_wanted(keys);
  }
  void wait(double seconds, KeyQueue& keys) override {
    // Each wait's length is kept in order, so a test can compare the whole list, for example {1}
    // for the pause at a battle's end.
    waits.push_back(seconds);
    HeadlessBackend::wait(seconds, keys);
  }
};

// A battle in progress on the command screen: 3 own against 5 enemy
// cruisers, balance 50, the new-game fleet, 4 planets in the system.
struct Battle {
  HookBackend backend;
  Platform platform;
  Game game;

  Battle() : platform(backend, source_data_dir()), game(platform) {
    // A script that runs out ends the run instead of waiting for ever.
    backend.set_stop_after_idle_asks(5);
    set_new_game_values(game);
    game.fuel_per_cruiser = 0.35f;
    open_sounds(game);
    load_quotes(game);
    draw_screen_frame(game);
    // The tests about the whipped planet count on this 4 as the number of planets shown in the
    // question and replies.
    game.systems.system_planets[1] = 4;
    game.combat.committed_cruisers = 3;
    game.voyage.enemy_cruisers = 5;
    game.combat.power_balance = 50;
    // Colour 10 is also the foreground the tests expect the page to have again once a game is
    // done.
    platform.set_text_colour(10);
    platform.print_at(24, 31, kPrevious);
    // Clearing after setup leaves only the game's own sound operations in the log, so plays()
    // counts just those.
    backend.sounds().clear_log();
  }

  void keys(const std::string& script) { backend.append_script(parse_key_script(script)); }
  std::string text_at(int r, int c, int length) const { return platform.screen_row(r).substr(c - 1, length); }
  // Counts only "play" operations; the comparison adds 1 or 0 for each logged event.
  int plays() {
    int n = 0;
    for (const SoundEvent& e : backend.sounds().log()) n += e.operation == "play";
    return n;
  }
  std::vector<std::string> played() {
    std::vector<std::string> out;
    for (const SoundEvent& e : backend.sounds().log())
      if (e.operation == "play") out.push_back(e.name);
    return out;
  }
};

// One generator step: a linear congruential update kept to 24 bits by the mask.
uint32_t step(uint32_t s) { return (s * kMultiplier + kIncrement) & kMask; }
// Inverse of step: subtracting the increment then multiplying by the modular inverse returns the
// previous state, with unsigned wrap-around absorbed by the mask.
uint32_t step_back(uint32_t s) { return ((s - kIncrement) * kInverseMultiplier) & kMask; }
// The fraction a state gives, in [0, 1); the tests assume the generator steps first and then
// returns this fraction of the new state.
double fraction(uint32_t s) { return double(float(s) / 16777216.0f); }

// The draws a test wants from the generator: draw number `index` (from 0)
// lies in [lo, hi).
struct Want {
  int index;
  double lo, hi;
};

// Looks for a place in the generator's cycle where every wanted draw falls
// in its range, and puts the generator just before it.
void arrange_draws(Platform& p, std::initializer_list<Want> wants) {
  // An empty list leaves the generator where the Battle put it.
  if (wants.size() == 0) return;
  // The first listed want must carry the lowest index: the search treats the candidate as the
  // state of that draw and only steps forward from it, so a later want with a smaller index would
  // be checked against the wrong state.
  const int first = wants.begin()->index;
  // Candidates are tried 7919 states apart over the whole 24-bit range, so narrow ranges like 1%
  // still get many tries; state 0 is never a candidate.
  for (uint32_t candidate = 1; candidate <= kMask; candidate += 7919) {
    bool fits = true;
    for (const Want& w : wants) {
      uint32_t s = candidate;
      // Want w is w.index − first steps after the candidate, e.g. wants {52, ...} and {53, ...}
      // check the candidate and then one step further.
      for (int i = first; i < w.index; ++i) s = step(s);
      const double r = fraction(s);
      if (r < w.lo || r >= w.hi) fits = false;
    }
    if (!fits) continue;
    uint32_t s = candidate;
    // first + 1 steps back, because draw 0 comes from the state one step after the starting state;
    // draw `first` is therefore the candidate.
    for (int i = 0; i <= first; ++i) s = step_back(s);
    p.random().state = s;
    return;
  }
  // Records a test failure and leaves the generator unchanged when no candidate satisfies every
  // range.
  FAIL() << "no such place in the generator's cycle";
}

// How many fractions the generator gave between two of its states.
int draws_between(uint32_t before, uint32_t after) {
  // Walks forward from `before` until it meets `after`; the count is the number of fractions drawn
  // in between.
  for (int n = 0; n < 100000; ++n, before = step(before))
    if (before == after) return n;
  // −1 means `after` was not reached within 100000 steps, which fails any comparison with an
  // expected count.
  return -1;
}

// Replies are compared as the 28 columns of the reply row, so shorter replies are filled out with
// spaces, e.g. "Yeah, short by  1 " gains ten.
std::string padded(const std::string& reply) { return reply + std::string(28 - reply.size(), ' '); }

struct GameCase {
  const char* what;
  int game;
  const char* keys;
  // Draw ranges handed to arrange_draws; an empty list leaves the Battle's starting state.
  std::initializer_list<Want> wants;
  int own, enemy;
  float balance;
  float skills;
  // after the game, before the battle step
  float balance_after;
  int own_after, enemy_after, kills_after, lost_after;
  const char* reply;  // nullptr: the earlier reply stays; "" : the row is cleared
  // The number of generator steps over the whole game, counted by draws_between.
  int draws;
  // The number of "play" operations, counted by plays().
  int sounds;
};

// Draw 0 in the bottom or top 1% of [0, 1): for game 15 these give R(6) of 0 and 5, so 2 and 7
// comets; for game 14, planet 1 and planet 8.
constexpr Want kLow{0, 0.0, 0.01}, kHigh{0, 0.99, 1.0};
// The same bands for draw 1, the roll of games 9 and 11 that comes after the sound draw.
constexpr Want kRollLow{1, 0.0, 0.01}, kRollHigh{1, 0.99, 1.0};

TEST(TransmissionGames, EachAnswerOfEachGame) {
  // Defaults: 3 own and 5 enemy cruisers, condition 82, skills 6 (strength
  // 264 against 500), population 6050, 4 planets.
  // clang-format off
  const GameCase cases[] = {
      // Game 1: 50 glyphs and two brackets, the line, then two coins.
      {"garbled, no coin", 1, "\"huh?\" enter", {{52, 0.5, 1}, {53, 0.5, 1}}, 3, 5, 50, 6, 50, 3, 5, 0, 0, "", 54, 4},
      {"garbled, first coin", 1, "enter", {{52, 0, 0.5}, {53, 0.5, 1}}, 3, 5, 50, 6, 50, 3, 4, 1, 0,
       "That's one less slug!!!     ", 54, 4},
      {"garbled, second coin", 1, "enter", {{52, 0.5, 1}, {53, 0, 0.5}}, 3, 5, 50, 6, 50, 2, 5, 0, 1,
       "You're killing our guys!    ", 54, 4},
      {"garbled, both coins", 1, "enter", {{52, 0, 0.5}, {53, 0, 0.5}}, 3, 5, 50, 6, 50, 2, 4, 1, 1,
       "You're killing our guys!    ", 54, 4},
      // Game 2: only the answer's own sound draws.
      {"rush y, 2C > E", 2, "\"y\" enter", {}, 3, 5, 50, 6, 60, 3, 5, 0, 0, "Yeh! Take the fight to them!", 1, 1},
      {"rush y, 2C < E", 2, "\"y\" enter", {}, 3, 7, 50, 6, 40, 3, 7, 0, 0, "Damn! They outmaneuvered me!", 1, 1},
      {"rush y, 2C = E", 2, "\"y\" enter", {}, 3, 6, 50, 6, 50, 3, 6, 0, 0, nullptr, 0, 0},
      {"rush n, 2C > E", 2, "\"n\" enter", {}, 3, 5, 50, 6, 25, 3, 5, 0, 0, "We lost some ground captain!", 1, 1},
      {"rush n, 2C < E", 2, "\"n\" enter", {}, 3, 7, 50, 6, 70, 3, 7, 0, 0, "Good call, they moved fast! ", 1, 1},
      {"rush n, 2C = E", 2, "\"n\" enter", {}, 3, 6, 50, 6, 50, 3, 6, 0, 0, nullptr, 1, 1},
      {"rush Y", 2, "\"Y\" enter", {}, 3, 5, 30, 6, 50, 2, 5, 0, 1, kInvalid, 0, 0},
      {"rush yes", 2, "\"yes\" enter", {}, 3, 5, 70, 6, 50, 2, 5, 0, 1, kInvalid, 0, 0},
      {"rush empty", 2, "enter", {}, 3, 5, 30, 6, 50, 2, 5, 0, 1, kInvalid, 0, 0},
      {"rush 'y '", 2, "\"y \" enter", {}, 3, 5, 99, 6, 50, 2, 5, 0, 1, kInvalid, 0, 0},
      // Games 3 to 15 draw their attack sound after the answer.
      {"pincer s", 3, "\"s\" enter", {}, 3, 5, 50, 6, 85, 3, 5, 0, 0, "This enemy is way too cocky.", 1, 1},
      {"pincer f", 3, "\"f\" enter", {}, 3, 5, 30, 6, -10, 3, 5, 0, 0, "They got us pinned down now!", 1, 1},
      {"pincer S", 3, "\"S\" enter", {}, 3, 5, 30, 6, 50, 2, 5, 0, 1, kInvalid, 1, 1},
      {"plea r", 4, "\"r\" enter", {}, 3, 5, 60, 6, 42, 3, 5, 0, 0, "Thank you sir. I'm sorry... ", 1, 1},
      {"plea h", 4, "\"h\" enter", {}, 3, 5, 60, 6, 50, 2, 5, 0, 1, "Bastard! He died cos of you!", 1, 1},
      {"plea x", 4, "\"x\" enter", {}, 3, 5, 60, 6, 50, 2, 5, 0, 1, kInvalid, 1, 1},
      {"nuke n", 5, "\"n\" enter", {}, 3, 5, 60, 6, 60, 3, 4, 1, 0, "Cleanse that you parasites! ", 1, 1},
      {"nuke c", 5, "\"c\" enter", {}, 3, 5, 70, 6, 50, 3, 5, 0, 0, "You a damn Ix-Vath lover?   ", 1, 1},
      {"nuke nuke", 5, "\"nuke\" enter", {}, 3, 5, 70, 6, 50, 2, 5, 0, 1, kInvalid, 1, 1},
      // Game 6: 3 × 82 = 246 against 50 × E; 25 × 82 = 50 × 41 is the tie.
      {"condition s, V > T", 6, "\"s\" enter", {}, 3, 4, 50, 6, 85, 3, 4, 0, 0, "They're built damn strong!  ", 1, 1},
      {"condition s, V = T", 6, "\"s\" enter", {}, 25, 41, 50, 6, 85, 25, 41, 0, 0, "They're built damn strong!  ", 1, 1},
      {"condition s, V < T", 6, "\"s\" enter", {}, 3, 5, 50, 6, 15, 3, 5, 0, 0, "Rust bucket`s falling apart!", 1, 1},
      {"condition w, V > T", 6, "\"w\" enter", {}, 3, 4, 50, 6, 25, 3, 4, 0, 0, "It's tougher than you think.", 1, 1},
      {"condition w, V = T", 6, "\"w\" enter", {}, 25, 41, 50, 6, 75, 25, 41, 0, 0, "Yeah, the cruisers are weak.", 1, 1},
      {"condition w, V < T", 6, "\"w\" enter", {}, 3, 5, 50, 6, 75, 3, 5, 0, 0, "Yeah, the cruisers are weak.", 1, 1},
      {"condition W", 6, "\"W\" enter", {}, 3, 5, 40, 6, 50, 2, 5, 0, 1, kInvalid, 1, 1},
      // Game 7: committed × skills against 50 × E; 5 × 50 = 50 × 5 is the tie.
      {"skills e, V > T", 7, "\"e\" enter", {}, 3, 5, 50, 100, 85, 3, 5, 0, 0, "We got skills and numbers!  ", 1, 1},
      {"skills e, V = T", 7, "\"e\" enter", {}, 5, 5, 50, 50, 85, 5, 5, 0, 0, "We got skills and numbers!  ", 1, 1},
      {"skills e, V < T", 7, "\"e\" enter", {}, 3, 5, 50, 6, 15, 3, 5, 0, 0, "Too few skilled pilots...   ", 1, 1},
      {"skills p, V > T", 7, "\"p\" enter", {}, 3, 5, 50, 100, 25, 3, 5, 0, 0, "We had the skill to do it...", 1, 1},
      {"skills p, V = T", 7, "\"p\" enter", {}, 5, 5, 50, 50, 75, 5, 5, 0, 0, "This squad needs training!  ", 1, 1},
      {"skills p, V < T", 7, "\"p\" enter", {}, 3, 5, 50, 6, 75, 3, 5, 0, 0, "This squad needs training!  ", 1, 1},
      {"skills engage", 7, "\"engage\" enter", {}, 3, 5, 50, 6, 50, 2, 5, 0, 1, kInvalid, 1, 1},
      // Game 8: two letters (a third draw when they match), a line ignored.
      {"pattern", 8, "\"a\" enter", {{0, 0, 0.04}, {1, 0.5, 1}}, 3, 5, 50, 6, 50, 3, 5, 0, 0, nullptr, 3, 1},
      {"pattern, same letters", 8, "\"zz\" enter", {{0, 0, 0.04}, {1, 0, 0.04}}, 3, 5, 50, 6, 50, 3, 5, 0, 0,
       nullptr, 4, 1},
      // Game 9: the sound, then the roll 1..764 against the strength 264.
      {"odds y, roll won", 9, "\"y\" enter", {kRollLow}, 3, 5, 50, 6, 85, 3, 5, 0, 0,
       "Skill and condition are key!", 2, 1},
      {"odds y, roll lost", 9, "\"y\" enter", {kRollHigh}, 3, 5, 50, 6, 15, 3, 5, 0, 0,
       "Skill and condition too low!", 2, 1},
      {"odds n, roll won", 9, "\"n\" enter", {kRollLow}, 3, 5, 50, 6, 15, 3, 5, 0, 0,
       "Skill & condition were fine.", 2, 1},
      {"odds n, roll lost", 9, "\"n\" enter", {kRollHigh}, 3, 5, 50, 6, 85, 3, 5, 0, 0,
       "Good call, condition is low.", 2, 1},
      {"odds yes: no roll", 9, "\"yes\" enter", {}, 3, 5, 30, 6, 50, 2, 5, 0, 1, kInvalid, 1, 1},
      {"kamikaze d", 10, "\"d\" enter", {}, 3, 5, 30, 6, 82, 2, 4, 1, 1, "They died as true heroes.   ", 1, 1},
      {"kamikaze l", 10, "\"l\" enter", {}, 3, 5, 30, 6, 30, 3, 5, 0, 0, "Live to fight another day.  ", 1, 1},
      {"kamikaze empty", 10, "enter", {}, 3, 5, 30, 6, 50, 2, 5, 0, 1, kInvalid, 1, 1},
      // Game 11: game 9 with 45.
      {"engage y, roll won", 11, "\"y\" enter", {kRollLow}, 3, 5, 50, 6, 95, 3, 5, 0, 0,
       "Skill and condition are key!", 2, 1},
      {"engage y, roll lost", 11, "\"y\" enter", {kRollHigh}, 3, 5, 50, 6, 5, 3, 5, 0, 0,
       "Skill and condition too low!", 2, 1},
      {"engage n, roll won", 11, "\"n\" enter", {kRollLow}, 3, 5, 50, 6, 5, 3, 5, 0, 0,
       "Skill & condition were fine.", 2, 1},
      {"engage n, roll lost", 11, "\"n\" enter", {kRollHigh}, 3, 5, 50, 6, 95, 3, 5, 0, 0,
       "Good call, condition is low.", 2, 1},
      {"engage 'y '", 11, "\"y \" enter", {}, 3, 5, 30, 6, 50, 2, 5, 0, 1, kInvalid, 1, 1},
      // Game 12: the number against the population 6050; no invalid answer.
      {"survivors =", 12, "\"6050\" enter", {}, 3, 5, 40, 6, 90, 3, 5, 0, 0, "I`m fighting for my family! ", 1, 1},
      {"survivors >", 12, "\"6051\" enter", {}, 3, 5, 40, 6, 75, 2, 4, 1, 1, "I die so they may live...   ", 1, 1},
      {"survivors <", 12, "\"6049\" enter", {}, 3, 5, 40, 6, 5, 3, 5, 0, 0, "Ugh! There's so few of us...", 1, 1},
      {"survivors, letters refused", 12, "\"y6x05z0\" enter", {}, 3, 5, 40, 6, 90, 3, 5, 0, 0,
       "I`m fighting for my family! ", 1, 1},
      // Game 13: 99 − n for any n above 0.
      {"gates 1", 13, "\"1\" enter", {}, 3, 5, 50, 6, 148, 3, 5, 0, 0, "Damn! I`m tired of this war!", 1, 1},
      {"gates 20", 13, "\"20\" enter", {}, 3, 5, 50, 6, 129, 3, 5, 0, 0, "Damn! I`m tired of this war!", 1, 1},
      {"gates 0", 13, "\"0\" enter", {}, 3, 5, 50, 6, 50, 3, 5, 0, 0, "Damn! I`m tired of this war!", 1, 1},
      {"gates -7", 13, "\"-7\" enter", {}, 3, 5, 50, 6, 50, 3, 5, 0, 0, "Damn! I`m tired of this war!", 1, 1},
      {"gates empty", 13, "enter", {}, 3, 5, 50, 6, 50, 3, 5, 0, 0, "Damn! I`m tired of this war!", 1, 1},
      // Game 14: planet R(8) + 1 of 4.
      {"whip o, planet 1", 14, "\"o\" enter", {kLow}, 3, 5, 50, 6, 60, 3, 4, 1, 0, "That Zeth-Ul didn't see me! ", 2, 1},
      {"whip o, planet 4", 14, "\"o\" enter", {{0, 0.375, 0.38}}, 3, 5, 50, 6, 60, 3, 4, 1, 0,
       "That Zeth-Ul didn't see me! ", 2, 1},
      {"whip o, planet 5", 14, "\"o\" enter", {{0, 0.5, 0.51}}, 3, 5, 50, 6, 30, 2, 5, 0, 1,
       "Can`t you count the rings?! ", 2, 1},
      {"whip t, planet 1", 14, "\"t\" enter", {kLow}, 3, 5, 50, 6, 15, 3, 5, 0, 0, "But the planets number 4 ", 2, 1},
      {"whip t, planet 8", 14, "\"t\" enter", {kHigh}, 3, 5, 50, 6, 85, 3, 5, 0, 0, "Yeah, there's only  4 ", 2, 1},
      {"whip ok", 14, "\"ok\" enter", {kLow}, 3, 5, 30, 6, 50, 2, 5, 0, 1, kInvalid, 2, 1},
      // Game 15: m = R(6) + 2 comets for 3 cruisers, each drawn at x then y.
      {"comets e, 2 for 3", 15, "\"e\" enter", {kLow}, 3, 5, 50, 6, 30, 2, 5, 0, 1, "There weren`t enough comets!", 6, 1},
      {"comets e, 3 for 3", 15, "\"e\" enter", {{0, 1.0 / 6, 0.17}}, 3, 5, 50, 6, 60, 3, 4, 1, 0,
       "Good counting! Nailed `em!  ", 8, 1},
      {"comets e, 7 for 3", 15, "\"e\" enter", {kHigh}, 3, 5, 50, 6, 60, 3, 4, 1, 0, "Good counting! Nailed `em!  ", 16, 1},
      {"comets t, 2 for 3", 15, "\"t\" enter", {kLow}, 3, 5, 50, 6, 85, 3, 5, 0, 0, "Yeah, short by  1 ", 6, 1},
      {"comets t, 7 for 3", 15, "\"t\" enter", {kHigh}, 3, 5, 50, 6, 15, 3, 5, 0, 0, "We had enough! Try counting!", 16, 1},
      {"comets E", 15, "\"E\" enter", {kHigh}, 3, 5, 30, 6, 50, 2, 5, 0, 1, kInvalid, 16, 1},
  };
  // clang-format on
  for (const GameCase& c : cases) {
    // Each case builds a fresh Battle, so no case sees the screen, the sound log or the generator
    // of another.
    SCOPED_TRACE(c.what);
    Battle b;
    Game& g = b.game;
    g.combat.committed_cruisers = int16_t(c.own);
    g.voyage.enemy_cruisers = int16_t(c.enemy);
    g.combat.power_balance = c.balance;
    g.stats.skills = c.skills;
    // The state is read after the arrangement, so the draw count below starts from the arranged
    // place in the cycle.
    arrange_draws(b.platform, c.wants);
    const uint32_t before = b.platform.random().state;
    b.keys(c.keys);

    // Only the game itself: unlike play_transmission_game, no battle step or defeat test follows,
    // so the expected numbers are those the game alone leaves.
    answer_transmission(g, c.game);

    // Every scripted key was consumed, so a game that read fewer or more lines than its answer
    // would be caught here.
    EXPECT_TRUE(b.backend.script_used_up());
    // Worked example from the table: game 13 answered 1 from balance 50 ends at 50 + 99 − 1 = 148,
    // and 20 gives 129; 0, −7 or an empty line leave 50.
    EXPECT_EQ(g.combat.power_balance, c.balance_after);
    EXPECT_EQ(g.combat.committed_cruisers, c.own_after);
    EXPECT_EQ(g.voyage.enemy_cruisers, c.enemy_after);
    EXPECT_EQ(g.combat.enemy_kills, c.kills_after);
    EXPECT_EQ(g.gains.lost_cruisers, c.lost_after);
    // A null reply expects the row still to show kPrevious; an empty one expects 28 spaces, since
    // padded("") is all spaces.
    EXPECT_EQ(b.text_at(24, 31, 28), c.reply ? padded(c.reply) : std::string(kPrevious));
    // E.g. the garbled transmission draws 52 values before its line and two coins after, so 54;
    // the rush games draw only for a sound they play, so 0 or 1.
    EXPECT_EQ(draws_between(before, b.platform.random().state), c.draws);
    EXPECT_EQ(b.plays(), c.sounds);
  }
}

TEST(TransmissionGames, TheAttackSoundIsOneOfFour) {
  const struct {
    double lo;
    const char* played;
  } cases[] = {
      {0.0, "data\\attack_h1.ogg"},
      {0.25, "data\\attack_h2.ogg"},
      {0.5, "data\\attack1.ogg"},
      {0.75, "data\\attack2.ogg"},
  };
  // Draw 0 is placed at the start of each quarter of [0, 1); game 3 uses it to choose among the
  // four attack sounds.
  for (const auto& c : cases) {
    Battle b;
    arrange_draws(b.platform, {{0, c.lo, c.lo + 0.01}});
    b.keys("\"s\" enter");
    answer_transmission(b.game, 3);
    // Exactly one sound is played, and it is the one the quarter chose.
    EXPECT_EQ(b.played(), std::vector<std::string>{c.played});
    // The sound pick of the two hit sounds is theirs alone.
    EXPECT_EQ(b.game.combat.sound_pick, 0);
  }
}

// The rush game's one draw is its sound: two halves of [0, 1) choose between a pair, and
// sound_pick records 1 or 2 for the hit-sound pairs.
TEST(TransmissionGames, RushSoundsFollowTheAnswer) {
  const struct {
    const char* keys;
    int enemy;
    double lo;
    const char* played;
    float pick;
  } cases[] = {
      {"\"y\" enter", 5, 0.0, "data\\attack_h1.ogg", 1},  // own hit sound
      {"\"y\" enter", 5, 0.5, "data\\attack_h2.ogg", 2},
      {"\"y\" enter", 7, 0.0, "data\\attack1.ogg", 1},  // enemy hit sound
      {"\"y\" enter", 7, 0.5, "data\\attack2.ogg", 2},
      {"\"n\" enter", 5, 0.0, "data\\attack_h1.ogg", 0},  // one own, one enemy sound
      {"\"n\" enter", 7, 0.5, "data\\attack2.ogg", 0},
  };
  for (const auto& c : cases) {
    Battle b;
    b.game.voyage.enemy_cruisers = int16_t(c.enemy);
    arrange_draws(b.platform, {{0, c.lo, c.lo + 0.01}});
    b.keys(c.keys);
    answer_transmission(b.game, 2);
    EXPECT_EQ(b.played(), std::vector<std::string>{c.played}) << c.keys << c.enemy;
    EXPECT_EQ(b.game.combat.sound_pick, c.pick) << c.keys << c.enemy;
  }
}

TEST(TransmissionGames, GarbledTransmissionDrawsBeforeItsLine) {
  Battle b;
  const uint32_t before = b.platform.random().state;
  int draws_at_input = -1;
  // Only the first key request is recorded, so the count is the draws made before the answer line
  // is read, not those after it.
  b.backend.on_key_wanted = [&] {
    if (draws_at_input < 0) draws_at_input = draws_between(before, b.platform.random().state);
  };
  b.keys("\"what\" enter");
  answer_transmission(b.game, 1);
  // 52 = 50 glyphs plus the two bracket characters; the two coins come after the line.
  EXPECT_EQ(draws_at_input, 52);
  EXPECT_EQ(b.game.combat.transmission_answer, "what");
  // 25 glyphs 128..254 on each of rows 25 and 26 from column 32, the two
  // brackets on row 27, the answer typed at column 45.
  for (int row : {25, 26}) {
    // 25 glyphs from column 32 on each row make up the 50 drawn glyphs.
    const std::string glyphs = b.text_at(row, 32, 25);
    for (char ch : glyphs) EXPECT_GE(uint8_t(ch), 128);
    for (char ch : glyphs) EXPECT_LE(uint8_t(ch), 254);
  }
  const std::string brackets = b.text_at(27, 31, 10);
  // The drawn characters sit at offsets 1 and 7 inside "(.) / (.) ", so only the fixed parts are
  // compared.
  EXPECT_EQ(brackets.substr(0, 1) + brackets.substr(2, 5) + brackets.substr(8, 2), "() / () ");
  EXPECT_EQ(b.text_at(27, 45, 4), "what");
  // All four attack sounds are played, in this order, whatever the draws.
  EXPECT_EQ(b.played(), (std::vector<std::string>{"data\\attack_h1.ogg", "data\\attack_h2.ogg",
                                                  "data\\attack1.ogg", "data\\attack2.ogg"}));
}

TEST(TransmissionGames, DrawnValuesShowInTheQuestion) {
  {
    Battle b;
    // floor(25 r) of 1 and 24 appear as the letters b and y in the question.
    arrange_draws(b.platform, {{0, 1.0 / 25, 1.5 / 25}, {1, 24.0 / 25, 1.0}});
    b.keys("\"b\" enter");
    answer_transmission(b.game, 8);
    EXPECT_EQ(b.text_at(25, 31, 28), "Cap'n both attack formations");
    EXPECT_EQ(b.text_at(26, 31, 25), "(b) and (y) are locked!  ");
    EXPECT_EQ(b.text_at(27, 31, 23), "Use pattern (b) / (y) b");
    // The pattern game reads a line but stores nothing, leaving the answer empty.
    EXPECT_EQ(b.game.combat.transmission_answer, "");  // the line goes nowhere
  }
  {
    Battle b;
    // R(8) + 1 with r below 1/8 gives planet 1.
    arrange_draws(b.platform, {{0, 0.0, 1.0 / 8}});  // planet 1 of 4
    b.keys("\"o\" enter");
    answer_transmission(b.game, 14);
    EXPECT_EQ(b.text_at(25, 31, 28), "I'm going to gravity whip   ");
    EXPECT_EQ(b.text_at(26, 31, 24), "around that planet: # 1 ");
    EXPECT_EQ(b.text_at(27, 31, 19), "(o)k / (t)oo high!o");
    // The typed "o" lands right after the options on row 27 and is kept as the answer.
    EXPECT_EQ(b.game.combat.transmission_answer, "o");
  }
}

TEST(TransmissionGames, NoPlanetsMakeEveryWhipTooHigh) {
  for (const char* answer : {"o", "t"}) {
    Battle b;
    Game& g = b.game;
    // With 0 planets, even planet 1 is above the count: "o" is always wrong and "t" always right.
    g.systems.system_planets[1] = 0;
    const uint32_t before = b.platform.random().state;
    b.keys(std::string("\"") + answer + "\" enter");
    answer_transmission(g, 14);
    // Two draws: the planet and the attack sound.
    EXPECT_EQ(draws_between(before, b.platform.random().state), 2) << answer;  // w is still drawn
    EXPECT_EQ(b.text_at(26, 31, 24), "around that planet: # 1 ");
    if (answer[0] == 'o') {
      EXPECT_EQ(g.combat.committed_cruisers, 2);
      // The wrong "o" costs a cruiser and takes the balance from 50 to 30.
      EXPECT_EQ(g.combat.power_balance, 30);
      EXPECT_EQ(b.text_at(24, 31, 28), "Can`t you count the rings?! ");
    } else {
      EXPECT_EQ(g.combat.committed_cruisers, 3);
      EXPECT_EQ(g.combat.power_balance, 85);
      // The count is printed as it stands, so 0 shows in the reply.
      EXPECT_EQ(b.text_at(24, 31, 28), padded("Yeah, there's only  0 "));
    }
  }
}

TEST(TransmissionGames, CometsAreDrawnOverThePicture) {
  Battle b;
  Game& g = b.game;
  // Draw 0 in the bottom 1% gives R(6) + 2 = 2 comets.
  arrange_draws(b.platform, {kLow});  // two comets
  // Skips draw 0, the comet count, so the loop starts from the first comet's x.
  uint32_t s = step(b.platform.random().state);
  std::vector<std::pair<int, int>> comets;
  for (int i = 0; i < 2; ++i) {
    s = step(s);
    // The float rounding inside floor follows how the game derives the position; x falls in
    // 185..459 and y in 45..324.
    const int x = int(std::floor(double(float(275 * fraction(s))))) + 185;
    s = step(s);
    const int y = int(std::floor(double(float(280 * fraction(s))))) + 45;
    comets.push_back({x, y});
  }
  b.keys("\"t\" enter");
  answer_transmission(g, 15);
  const Page& page = b.platform.page();
  for (auto [x, y] : comets) {
    // Pixels of the 640-wide page at the comet's row, four, three and one columns right of its
    // drawn x.
    EXPECT_EQ(page.index[size_t(y) * 640 + size_t(x + 4)], 11);  // the outer ring
    EXPECT_EQ(page.index[size_t(y) * 640 + size_t(x + 3)], 9);
    EXPECT_EQ(page.index[size_t(y) * 640 + size_t(x + 1)], 15);
  }
}

// ---- a whole game: the battle step and the defeat test ----

struct StepCase {
  const char* what;
  int game;
  const char* keys;
  std::initializer_list<Want> wants;
  int own, enemy;
  float balance;
  // The scene handed back; a default Handover means the battle goes on.
  Handover next;
  float battle_lost;
  int own_after, enemy_after, kills_after, lost_after;
  // The expected waits; {1} when the battle ends and none while it goes on.
  std::vector<double> waits;
};

// Unlike answer_transmission, play_transmission_game also runs the battle step and, for most
// games, the defeat test.
TEST(TransmissionGames, TheStepAfterAGame) {
  // A default Handover stands for "the battle goes on" and tests false below.
  const Handover none;
  const Handover end = Scene::BattleEnd;
  // clang-format off
  const StepCase cases[] = {
      {"an invalid answer with the last cruiser is a defeat", 3, "\"x\" enter", {}, 1, 5, 50, end, 1, 0, 5, 0, 1, {1}},
      {"flanking from 30 costs a cruiser at the step", 3, "\"f\" enter", {}, 3, 5, 30, none, 0, 2, 5, 0, 1, {}},
      {"flanking from 50 costs nothing", 3, "\"f\" enter", {}, 3, 5, 50, none, 0, 3, 5, 0, 0, {}},
      {"both sides' last kamikaze is a victory", 10, "\"d\" enter", {}, 1, 1, 50, end, 0, 0, 0, 1, 1, {1}},
      {"one gate left kills at the step", 13, "\"1\" enter", {}, 3, 5, 2, none, 0, 3, 4, 1, 0, {}},
      {"one gate left from balance 1 does not", 13, "\"1\" enter", {}, 3, 5, 1, none, 0, 3, 5, 0, 0, {}},
      // One game never takes a side below nothing: the step takes no
      // second cruiser from a side that the game has already emptied.
      {"a wrong whip with the last cruiser", 14, "\"o\" enter", {kHigh}, 1, 5, 10, end, 1, 0, 5, 0, 1, {1}},
      {"a sacrifice for the last enemy", 12, "\"6051\" enter", {}, 2, 1, 70, end, 0, 1, 0, 1, 1, {1}},
      {"a sacrifice with the last own cruiser", 12, "\"6051\" enter", {}, 1, 3, 70, end, 1, 0, 1, 2, 1, {1}},
      {"enough comets for the last enemy", 15, "\"e\" enter", {kHigh}, 3, 1, 95, end, 0, 3, 0, 1, 0, {1}},
      // While the side has cruisers left, the game's loss and the step's both count.
      {"too few comets, and the balance lost", 15, "\"e\" enter", {kLow}, 3, 5, 10, none, 0, 1, 5, 0, 2, {}},
      // The pattern game has no defeat test.
      {"the pattern game", 8, "enter", {}, 0, 5, 50, none, 0, 0, 5, 0, 0, {}},
  };
  // clang-format on
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.what);
    Battle b;
    Game& g = b.game;
    g.combat.committed_cruisers = int16_t(c.own);
    g.voyage.enemy_cruisers = int16_t(c.enemy);
    g.combat.power_balance = c.balance;
    // Set to the game being played so the check further down can show that the step chose a
    // different next game.
    g.combat.transmission_id = int16_t(c.game);
    arrange_draws(b.platform, c.wants);
    b.keys(c.keys);
    // Worked example: game 13 answered 1 at balance 2 adds 98, and the step then turns the
    // overflowing balance into an enemy kill (enemy 5 to 4); from balance 1 the sum is 99 and
    // nothing is killed.
    EXPECT_EQ(play_transmission_game(g, c.game), c.next);
    EXPECT_EQ(g.combat.battle_lost, c.battle_lost);
    EXPECT_EQ(g.combat.committed_cruisers, c.own_after);
    EXPECT_EQ(g.voyage.enemy_cruisers, c.enemy_after);
    EXPECT_EQ(g.combat.enemy_kills, c.kills_after);
    EXPECT_EQ(g.gains.lost_cruisers, c.lost_after);
    EXPECT_EQ(b.backend.waits, c.waits);
    // Whatever happens, the next transmission chosen differs from the one just played.
    EXPECT_NE(g.combat.transmission_id, c.game);
    // When the battle goes on, the step has brought the balance back into 1..99.
    if (!c.next) {
      EXPECT_GE(g.combat.power_balance, 1);
      EXPECT_LE(g.combat.power_balance, 99);
    }
  }
}

TEST(TransmissionGames, ThePatternReplyComesAfterTheStep) {
  Battle b;
  b.keys("\"q\" enter");
  // The pattern game ends without a handover even though the step ran.
  EXPECT_EQ(play_transmission_game(b.game, 8), Handover());
  // The pattern game's reply is printed only after the step, which has then cleared the question
  // rows.
  EXPECT_EQ(b.text_at(24, 31, 28), "It`s like they read minds...");
  // The step has cleared the question.
  EXPECT_EQ(b.text_at(25, 30, 29), std::string(29, ' '));
}

TEST(TransmissionGames, TheReplyStaysForTheNextQuestion) {
  Battle b;
  b.keys("\"s\" enter");
  // ASSERT stops the test here if the battle ended, since the screen checks assume it went on.
  ASSERT_EQ(play_transmission_game(b.game, 3), Handover());
  EXPECT_EQ(b.text_at(24, 31, 28), "This enemy is way too cocky.");
  for (int row : {25, 26, 27}) EXPECT_EQ(b.text_at(row, 30, 29), std::string(29, ' '));
  // The page is left in foreground colour 10, the colour the Battle set before the game.
  EXPECT_EQ(b.platform.page().fg, 10);
}

// ---- the chain ----

TEST(TransmissionChain, PlaysTheDrawnGameAndNeverTheSameTwice) {
  // The first question line of each game, indexed by game id − 1; game 1 is checked on row 24 from
  // column 30 instead, so its entry is null.
  const char* first_lines[] = {
      nullptr,
      "We`re at least half on them!",
      "They're using a pincer move.",
      "Please cap'n, I don't wanna ",
      "Don't care if it's overkill ",
      "These ships in condition to ",
      "I hope we have the skills to",
      "Cap'n both attack formations",
      "I`ve calculated the odds and",
      "This cruiser won`t make it. ",
      "Permission to engage the    ",
      "Captain, how many survivors ",
      "How many more jumpgates `til",
      "I'm going to gravity whip   ",
      "Are there enough ice comets ",
  };
  Battle b;
  Game& g = b.game;
  // 60 against 75 cruisers: twenty wrong answers cost at most twenty cruisers, so neither side
  // runs out before the script does.
  g.combat.committed_cruisers = 60;
  g.counts.cruisers = 60;
  g.voyage.enemy_cruisers = 75;
  ASSERT_FALSE(combat_step_update(g).has_value());  // what the launch does
  std::vector<int> played;
  std::vector<std::string> asked;
  // Records a game only when its id differs from the last recorded one, so a game asking for input
  // twice is counted once.
  b.backend.on_key_wanted = [&] {
    const int id = g.combat.transmission_id;
    if (!played.empty() && played.back() == id) return;
    played.push_back(id);
    asked.push_back(id == 1 ? b.text_at(24, 30, 29) : b.text_at(25, 31, 28));
  };
  // An answer no game takes: a cruiser lost in most games, none in 12 and 13
  // (which refuse the letter and read 0).
  for (int i = 0; i < 20; ++i) b.keys("\"x\" enter");
  // After the twenty scripted answers the next game asks on an empty script, and the backend's
  // idle limit ends the run with ScriptFinished.
  EXPECT_THROW(transmission_chain(g), ScriptFinished);

  // Twenty answered games plus the twenty-first that was waiting for its answer.
  ASSERT_EQ(played.size(), 21u);  // twenty answered, the next one asking
  for (size_t i = 0; i < played.size(); ++i) {
    ASSERT_GE(played[i], 1);
    ASSERT_LE(played[i], 15);
    if (i > 0) {
      // A game is never followed by itself.
      EXPECT_NE(played[i], played[i - 1]) << i;
    }
    const int id = played[i];
    EXPECT_EQ(asked[i],
              id == 1 ? std::string("     TRANSMISSION ERROR!!    ") : std::string(first_lines[id - 1]))
        << "game " << id;
  }
  // The chain leaves the page in foreground colour 10, the colour the Battle set.
  EXPECT_EQ(g.p.page().fg, 10);
}

TEST(TransmissionChain, EndsWithTheBattle) {
  Battle b;
  Game& g = b.game;
  g.combat.committed_cruisers = 1;
  g.voyage.enemy_cruisers = 5;
  g.combat.transmission_id = 3;
  // Game 3 is the current transmission, and "x" is not one of its options.
  b.keys("\"x\" enter");  // the last cruiser lost to an answer outside the options
  // The chain stops as soon as a game's step ends the battle, returning the battle-end scene
  // instead of asking again.
  EXPECT_EQ(transmission_chain(g), Scene::BattleEnd);
  EXPECT_EQ(g.combat.battle_lost, 1);
  EXPECT_EQ(g.combat.committed_cruisers, 0);
}

}  // namespace
}  // namespace fleet
