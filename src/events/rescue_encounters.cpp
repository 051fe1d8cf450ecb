// Friendly aliens who help a failing fleet, each once.
#include <array>

#include "events/events.hpp"
#include "events/stat_effect.hpp"
#include "fleet/fleet.hpp"
#include "panels/panels.hpp"

namespace fleet {

namespace {

// One test of the game state against `value`, compared in double. `flag` names the RescueFlags
// member that a FlagIs test reads, and stays null for the other kinds.
struct RescueCondition {
  enum Kind {
    StatTotalBelow,    // stat_total < value
    PopulationAtMost,  // population <= value
    FlagIs,            // flag = value
    GateAbove,         // gate > value
  } kind;
  double value;
  float RescueFlags::*flag = nullptr;
};

// One row of kRescues. The encounter happens when the first `condition_count` entries of
// `conditions` all hold; it then marks `flag`, plays `sound`, applies `effects` in order and shows
// `box`.
struct RescueEncounter {
  const char* name;
  float RescueFlags::*flag;  // set first when it happens
  std::array<RescueCondition, 5> conditions;
  // Entries of `conditions` past this count are never tested, so it must match the number of
  // conditions written in the row.
  size_t condition_count;
  SoundHandle SoundBank::*sound;
  EffectList effects;
  BoxId box;
};

using C = RescueCondition;
using namespace effects;

// Tested in this order. A later encounter's flag is set only after the
// earlier tests, so one pass shows at most the Lumari and one other.
const std::array<RescueEncounter, 4> kRescues = {{
    {"rescue_lumari",
     &RescueFlags::lumari_joined,
     {{{C::StatTotalBelow, 400}, {C::PopulationAtMost, 2499}, {C::FlagIs, 0, &RescueFlags::lumari_joined}}},
     3,
     &SoundBank::snd_lumari,
     {add(T::Food, 15), add(T::Water, 15), add(T::Fuel, 10), set(T::Morale, 100), set(T::LawOrder, 90),
      add(T::Minerals, 50), at_least(T::FleetCondition, 50), at_least(T::Biohealth, 50), add(T::Skills, 10),
      add(T::Science, 15), add(T::Population, 937), add(T::PopulationEver, 937), add(T::Cruisers, 15)},
     BoxId::RescueLumari},
    {"rescue_quastrin",
     &RescueFlags::quastrin_met,
     {{{C::StatTotalBelow, 250},
       {C::FlagIs, 1, &RescueFlags::teveli_returned},
       {C::FlagIs, 1, &RescueFlags::obrix_met},
       {C::FlagIs, 0, &RescueFlags::quastrin_met},
       {C::GateAbove, 70}}},
     5,
     &SoundBank::snd_quastrin,
     {at_least(T::Fuel, 30), add(T::Food, 30), add(T::Water, 30), add(T::Minerals, 30), add(T::Science, 30),
      at_least(T::FleetCondition, 50), at_least(T::Biohealth, 50)},
     BoxId::RescueQuastrin},
    {"rescue_obrix",
     &RescueFlags::obrix_met,
     {{{C::StatTotalBelow, 300},
       {C::FlagIs, 1, &RescueFlags::teveli_returned},
       {C::FlagIs, 0, &RescueFlags::obrix_met},
       {C::GateAbove, 49}}},
     4,
     &SoundBank::snd_obrix,
     {set(T::Food, 100), set(T::Water, 100), add(T::Fuel, 10), add(T::Science, 25), add(T::Population, 850),
      add(T::PopulationEver, 850), at_least(T::FleetCondition, 50), at_least(T::Biohealth, 50),
      mul(T::LawOrder, 0.75)},
     BoxId::RescueObrix},
    {"rescue_teveli",
     &RescueFlags::teveli_returned,
     {{{C::StatTotalBelow, 350}, {C::FlagIs, 0, &RescueFlags::teveli_returned}, {C::GateAbove, 24}}},
     3,
     &SoundBank::snd_teveli1,
     {add(T::Food, 50), add(T::Water, 50), add(T::Fuel, 25), add(T::Minerals, 50), add(T::FleetCondition, 50),
      add(T::Morale, 50), add(T::Biohealth, 20), add(T::Skills, 15), add(T::LawOrder, 25),
      add(T::Science, 15), at_least(T::FleetCondition, 50), at_least(T::Biohealth, 50)},
     BoxId::RescueTeveli},
}};

// Both sides are widened to double before comparing. A stat_total of 399.5 passes StatTotalBelow
// 400, and a population of 2500 fails PopulationAtMost 2499.
bool holds(const Game& g, const RescueCondition& c) {
  switch (c.kind) {
    case C::StatTotalBelow: return double(g.triggers.stat_total) < c.value;
    case C::PopulationAtMost: return double(g.counts.population) <= c.value;
    case C::FlagIs: return double(g.rescue.*c.flag) == c.value;
    case C::GateAbove: return double(g.voyage.gate) > c.value;
  }
  // Reached only if `kind` holds a value outside the enum; such a condition never holds.
  return false;
}

// Stops at the first condition that fails. With a count of zero the loop never runs and the
// encounter applies.
bool applies(const Game& g, const RescueEncounter& r) {
  for (size_t i = 0; i < r.condition_count; ++i) {
    if (!holds(g, r.conditions[i])) return false;
  }
  return true;
}

}  // namespace

void rescue_encounters(Game& g) {
  // Measured once: an encounter's gifts do not hide the fleet's trouble from
  // the encounters tested after it.
  g.triggers.stat_total = stat_total_of(g.stats);
  // Take a total of 300 measured above: a Lumari rescue that sets morale to 100 leaves the stored
  // total at 300, so the Teveli test below 350 still passes later in this loop.
  for (const RescueEncounter& r : kRescues) {
    if (!applies(g, r)) continue;
    // Set before the gifts, so this encounter's own FlagIs 0 test fails on every later pass and it
    // happens once.
    g.rescue.*r.flag = 1;
    g.p.play_sound(g.sounds.*r.sound);
    apply_effects(g, r.effects);
    cancel_agents_and_warnings(g);
    refresh_status_panels(g);
    event_box(g, r.box);
    // A one-second pause after each encounter, so a second rescue in the same pass does not follow
    // the first at once.
    g.p.wait_seconds(1);
  }
}

}  // namespace fleet
