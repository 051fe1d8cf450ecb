// The four rules for the number of enemy cruisers, with their worked examples.
#include <gtest/gtest.h>

#include "combat/combat.hpp"
#include "test_support.hpp"

namespace fleet {
namespace {

using testing::HeadlessGame;
using testing::make_next_random;
using testing::state_for;

struct StrengthCase {
  StrengthRule rule;
  int gate;
  float spies;
  double r;  // the rule's random fraction, where it draws one
  int expected;
};

TEST(EnemyStrength, WorkedExamples) {
  const StrengthCase cases[] = {
      // Hunt: 75 at gate 1 whatever the spies, 2 at gates 2..5, at least 3 later.
      {StrengthRule::Hunt, 1, 990, 0.0, 75},
      {StrengthRule::Hunt, 1, 0, 0.99, 75},
      {StrengthRule::Hunt, 2, 0, 0.99, 2},
      {StrengthRule::Hunt, 5, 990, 0.0, 2},
      {StrengthRule::Hunt, 6, 200, 0.0, 3},         // nearest(2.0) + nearest(0.33), raised to 3
      {StrengthRule::Hunt, 6, 200, 0.99, 3},        // nearest(2.5) = 2 (ties to even)
      {StrengthRule::Hunt, 16, 200, 15.0 / 16, 4},  // nearest(3.5) = 4
      {StrengthRule::Hunt, 16, 200, 5.0 / 16, 3},   // nearest(2.5) = 2, raised to 3
      {StrengthRule::Hunt, 16, 0, 15.0 / 16, 6},    // + nearest(1.67) = 2
      // Surprise attack: no random part, no minimum.
      {StrengthRule::SurpriseAttack, 30, 240, 0.0, 11},  // nearest(8.5) = 8
      {StrengthRule::SurpriseAttack, 30, 140, 0.0, 13},  // nearest(9.5) = 10
      {StrengthRule::SurpriseAttack, 30, 0, 0.0, 14},
      {StrengthRule::SurpriseAttack, 30, 990, 0.0, 4},
      // Spy signal: nearest((floor(r × gate) + 20) / 10) + 1, then the spies.
      {StrengthRule::SpySignal, 40, 250, 0.0, 3},        // 3 + nearest(0.5) = 3
      {StrengthRule::SpySignal, 40, 150, 0.0, 5},        // 3 + nearest(1.5) = 5
      {StrengthRule::SpySignal, 40, 450, 0.0, 3},        // 3 − 2 = 1, raised to 3
      {StrengthRule::SpySignal, 40, 450, 39.0 / 40, 5},  // nearest(5.9) + 1 − 2
      // Ambush: nearest((gate + 100) / 10) − nearest(spies / 120), at least 9.
      {StrengthRule::Ambush, 25, 300, 0.0, 10},  // nearest(12.5) − nearest(2.5)
      {StrengthRule::Ambush, 1, 990, 0.0, 9},    // 10 − 8, raised to 9
      {StrengthRule::Ambush, 99, 0, 0.0, 20},
  };
  for (const StrengthCase& c : cases) {
    HeadlessGame h;
    Game& g = h.game;
    g.voyage.gate = static_cast<int16_t>(c.gate);
    g.crew.job_spies = c.spies;
    g.voyage.enemy_cruisers = -7;
    make_next_random(h.platform, state_for(c.r));
    const uint32_t before = h.platform.random().state;
    set_enemy_strength(g, c.rule);
    EXPECT_EQ(g.voyage.enemy_cruisers, c.expected)
        << "rule " << int(c.rule) << " gate " << c.gate << " spies " << c.spies << " r " << c.r;
    // Hunt and the spy signal draw exactly one fraction, even where a later
    // step overrides what it gave; the other two draw none.
    Random24 expected{before};
    if (c.rule == StrengthRule::Hunt || c.rule == StrengthRule::SpySignal) expected.next();
    EXPECT_EQ(h.platform.random().state, expected.state) << "rule " << int(c.rule) << " gate " << c.gate;
  }
}

}  // namespace
}  // namespace fleet
