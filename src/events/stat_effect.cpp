/*
 * Applies one StatEffect: the target is looked up among the float stats, then among the 16-bit
 * counts. `changed` works out the new value in double, and the result is written back at the
 * target's own type.
 */
#include "events/stat_effect.hpp"

#include <cstdint>

namespace fleet {

namespace {

// Returns null for the three 16-bit counts, which apply_effect then looks up in count_value.
// cruiser_progress is a float although it lives in the counts.
float* single_value(Game& g, StatTarget target) {
  FleetStats& s = g.stats;
  switch (target) {
    case StatTarget::Food: return &s.food;
    case StatTarget::Water: return &s.water;
    case StatTarget::Fuel: return &s.fuel;
    case StatTarget::Minerals: return &s.minerals;
    case StatTarget::FleetCondition: return &s.fleet_condition;
    case StatTarget::Morale: return &s.morale;
    case StatTarget::Biohealth: return &s.biohealth;
    case StatTarget::Skills: return &s.skills;
    case StatTarget::LawOrder: return &s.law_order;
    case StatTarget::Science: return &s.science;
    case StatTarget::CruiserProgress: return &g.counts.cruiser_progress;
    default: return nullptr;
  }
}

int16_t* count_value(Game& g, StatTarget target) {
  switch (target) {
    case StatTarget::Population: return &g.counts.population;
    case StatTarget::PopulationEver: return &g.counts.population_ever;
    case StatTarget::Cruisers: return &g.counts.cruisers;
    default: return nullptr;
  }
}

// The new value, worked out in double from the stored one.
double changed(Game& g, const StatEffect& e, double value, bool count) {
  // `count` matters only for Multiply: population 850 times 0.75 gives 637.5, stored as 637.
  // AddPerCruiser reads the cruiser count when it runs, so an earlier Cruisers effect in the same
  // list changes its result.
  switch (e.kind) {
    case StatEffect::Multiply: {
      const double product = value * e.amount;
      // A head count keeps only whole people: the fraction is dropped.
      return count ? truncate_value(product) : product;
    }
    case StatEffect::Set: return e.amount;
    case StatEffect::Add: return value + e.amount;
    case StatEffect::Cap: return value > e.amount ? e.amount : value;
    case StatEffect::Subtract: return value - e.amount;
    case StatEffect::AtLeast: return value < e.amount ? e.amount : value;
    case StatEffect::AddPerCruiser: return value + double(g.counts.cruisers) * e.amount;
    case StatEffect::SetRandom: return floor_value(double(g.p.next_random()) * e.amount) + e.offset;
  }
  // Only reached for a kind outside the enum, which leaves the value as it was.
  return value;
}

}  // namespace

// A target found by neither lookup leaves the game unchanged.
void apply_effect(Game& g, const StatEffect& effect) {
  if (float* v = single_value(g, effect.target)) {
    *v = static_cast<float>(changed(g, effect, double(*v), false));
  } else if (int16_t* n = count_value(g, effect.target)) {
    *n = store16(changed(g, effect, double(*n), true));
  }
}

}  // namespace fleet
