// How many enemy cruisers a battle meets. Four things start a battle and each
// has its own rule; they are kept together as data so that every place that
// starts a battle uses the same steps in the same order.
#include <array>

#include "combat/combat.hpp"

namespace fleet {

namespace {

struct StrengthStep {
  enum Kind {
    Scouted,     // nearest((floor(r × gate) + 20) / 10) + value
    Sector,      // nearest((gate + 100) / 10)
    Set,         // value
    AddSpies,    // + nearest((value − job_spies) / divisor)
    AtLeast,     // below value: value
    GateAtMost,  // gate at most `gate`: value
    GateIs,      // gate exactly `gate`: value
  } kind;
  double value = 0;
  double divisor = 1;
  int gate = 0;
};

struct StrengthRuleRow {
  StrengthRule rule;
  std::array<StrengthStep, 5> steps;
  int step_count;
};

// A later step overrides an earlier one.
constexpr std::array<StrengthRuleRow, 4> kStrengthRules = {{
    {StrengthRule::Hunt,
     {{{StrengthStep::Scouted, 0},
       {StrengthStep::AddSpies, 250, 150},
       {StrengthStep::AtLeast, 3},
       {StrengthStep::GateAtMost, 2, 1, 5},
       {StrengthStep::GateIs, 75, 1, 1}}},
     5},
    // No random part and no minimum.
    {StrengthRule::SurpriseAttack, {{{StrengthStep::Set, 3}, {StrengthStep::AddSpies, 1090, 100}}}, 2},
    {StrengthRule::SpySignal,
     {{{StrengthStep::Scouted, 1}, {StrengthStep::AddSpies, 300, 100}, {StrengthStep::AtLeast, 3}}},
     3},
    // Spies subtract nearest(spies / 120), the same as adding nearest(−spies / 120)
    // since rounding ties to even is symmetric.
    {StrengthRule::Ambush,
     {{{StrengthStep::Sector}, {StrengthStep::AddSpies, 0, 120}, {StrengthStep::AtLeast, 9}}},
     3},
}};

}  // namespace

void set_enemy_strength(Game& g, StrengthRule rule) {
  int16_t& enemy = g.voyage.enemy_cruisers;
  const double gate = g.voyage.gate;
  for (const StrengthRuleRow& row : kStrengthRules) {
    if (row.rule != rule) continue;
    for (int i = 0; i < row.step_count; ++i) {
      const StrengthStep& step = row.steps[i];
      switch (step.kind) {
        case StrengthStep::Scouted: {
          const double r = g.p.next_random();
          enemy = store16(double(g.p.to_integer_checked((floor_value(r * gate) + 20.0) / 10.0)) + step.value);
          break;
        }
        case StrengthStep::Sector: enemy = store16(g.p.to_integer_checked((gate + 100.0) / 10.0)); break;
        case StrengthStep::Set: enemy = store16(step.value); break;
        case StrengthStep::AddSpies:
          enemy = store16(double(enemy) +
                          g.p.to_integer_checked((step.value - double(g.crew.job_spies)) / step.divisor));
          break;
        case StrengthStep::AtLeast:
          if (enemy < step.value) enemy = store16(step.value);
          break;
        case StrengthStep::GateAtMost:
          if (g.voyage.gate <= step.gate) enemy = store16(step.value);
          break;
        case StrengthStep::GateIs:
          if (g.voyage.gate == step.gate) enemy = store16(step.value);
          break;
      }
    }
  }
}

}  // namespace fleet
