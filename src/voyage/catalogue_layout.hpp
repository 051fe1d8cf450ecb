// The layout of ZETH.DAT: for each of the hundred systems in turn its name,
// planet count, resource code, star colour and yield level.
#pragma once

#include <cstdint>
#include <string>

#include "fleet/game.hpp"

namespace fleet {

constexpr int kCatalogueSystems = 100;

// Reads the records from any source of fields: the platform's numbered file
// in the game, memory in the fuzzer. `Fields` offers
// `bool text(std::string&)` and `bool integer(int16_t&)`; each stores the
// field and returns true, or returns false without storing once the source
// has failed, and nothing more is read: after a missing or short file the
// rest of the tables keep what they held.
template <class Fields>
void read_star_system_records(Fields& fields, StarSystem& s) {
  for (int n = 1; n <= kCatalogueSystems; ++n) {
    if (!fields.text(s.system_names[n]) || !fields.integer(s.system_planets[n]) ||
        !fields.integer(s.system_resource_code[n]) || !fields.integer(s.system_star_colour[n]) ||
        !fields.text(s.system_yield[n]))
      return;
  }
}

}  // namespace fleet
