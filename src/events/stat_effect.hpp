// One change that an event or a rescue makes to the fleet, as data.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>

#include "fleet/game.hpp"

namespace fleet {

// The values an event or a rescue can change.
enum class StatTarget {
  Food,
  Water,
  Fuel,
  Minerals,
  FleetCondition,
  Morale,
  Biohealth,
  Skills,
  LawOrder,
  Science,
  Population,      // 16-bit
  PopulationEver,  // 16-bit
  Cruisers,        // 16-bit
  CruiserProgress,
};

struct StatEffect {
  enum Kind {
    Multiply,       // value × amount; a 16-bit count is truncated toward zero
    Set,            // amount
    Add,            // value + amount
    Cap,            // above amount: amount
    Subtract,       // a 16-bit count − amount, no lower bound
    AtLeast,        // below amount: amount
    AddPerCruiser,  // value + cruisers × amount
    SetRandom,      // floor(r × amount) + offset, a fresh r each
  } kind = Set;
  StatTarget target = StatTarget::Food;
  double amount = 0;
  double offset = 0;
};

// How the event and rescue tables spell their effects.
namespace effects {
using T = StatTarget;
constexpr StatEffect mul(T t, double factor) { return {StatEffect::Multiply, t, factor}; }
constexpr StatEffect set(T t, double value) { return {StatEffect::Set, t, value}; }
constexpr StatEffect add(T t, double amount) { return {StatEffect::Add, t, amount}; }
constexpr StatEffect cap(T t, double limit) { return {StatEffect::Cap, t, limit}; }
constexpr StatEffect sub(T t, double amount) { return {StatEffect::Subtract, t, amount}; }
constexpr StatEffect at_least(T t, double limit) { return {StatEffect::AtLeast, t, limit}; }
constexpr StatEffect per_cruiser(T t, double amount) { return {StatEffect::AddPerCruiser, t, amount}; }
}  // namespace effects

// A short list of effects, applied in order.
struct EffectList {
  std::array<StatEffect, 13> items{};
  size_t count = 0;
  constexpr EffectList(std::initializer_list<StatEffect> list) {
    for (const StatEffect& e : list) items[count++] = e;
  }
  const StatEffect* begin() const { return items.data(); }
  const StatEffect* end() const { return items.data() + count; }
};

// Products and sums are formed in double from the stored value and stored
// back at the target's own precision; nothing is clamped here.
void apply_effect(Game& g, const StatEffect& effect);
inline void apply_effects(Game& g, const EffectList& effects) {
  for (const StatEffect& e : effects) apply_effect(g, e);
}

}  // namespace fleet
