// The layout of ZETH.DAT: for each of the hundred systems in turn its name,
// planet count, resource code, star colour and yield level; and the values
// of each field that the screens and rules can use.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fleet/game.hpp"

namespace fleet {

constexpr int kCatalogueSystems = 100;

// The three number fields of a record in file order, with the values the
// game can use: the planets fill the planet table, the star colour is a
// drawing colour, and the resource rules know codes 0 to 8.
struct CatalogueNumber {
  std::string_view name;
  std::array<int16_t, kSystemTableSize> StarSystem::*table;
  int16_t lowest;
  int16_t highest;
};

inline constexpr std::array<CatalogueNumber, 3> kCatalogueNumbers{{
    {"planets", &StarSystem::system_planets, 0, kPlanetTableSize - 1},
    {"resource code", &StarSystem::system_resource_code, 0, 8},
    {"star colour", &StarSystem::system_star_colour, 0, 15},
}};

// A yield level: its text (compared exactly), the factor a harvest
// multiplies its yields by, and the level a harvest leaves behind.
struct YieldLevel {
  std::string_view text;
  double factor;
  std::string_view after_harvest;
};

inline constexpr std::array<YieldLevel, 6> kYieldLevels{{
    {"Dead", 0.0, "Dead"},
    {"Very Low", 0.5, "Very Low"},
    {"Low", 0.75, "Very Low"},
    {"Medium", 1.0, "Low"},
    {"High", 1.5, "Medium"},
    {"Very High", 2.0, "High"},
}};

inline const YieldLevel* find_yield_level(std::string_view text) {
  for (const auto& level : kYieldLevels)
    if (level.text == text) return &level;
  return nullptr;
}

inline constexpr std::string_view kYieldField = "yield level";

// A value of the file outside what the game can use, as the file gave it
// (a text shortened to what a message box can show).
struct CatalogueFault {
  int record = 0;
  std::string_view field;
  std::string value;
};

// A text as a message line can show it: at most 20 characters, control
// characters as '?', in double quotes.
inline std::string shown_text(std::string_view text) {
  constexpr std::size_t kShown = 20;
  std::string shown = "\"";
  for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    shown += c < 32 || c == 127 ? '?' : static_cast<char>(c);
  }
  if (text.size() > kShown) shown += "...";
  return shown + "\"";
}

// Reads the records from any source of fields: the platform's numbered file
// in the game, memory in the fuzzer. `Fields` offers
// `bool text(std::string&)` and `bool integer(int16_t&, int record,
// std::string_view field)`; each stores the field and returns true, or
// returns false without storing once the source has failed, and nothing more
// is read: after a missing or short file the rest of the tables keep what
// they held.
//
// Each value read is checked as it is read. A number outside its range is
// clamped into it, so no screen ever meets it; an unknown yield level keeps
// its text, which already has no factor and no step-down. Both are returned
// for the caller to report, in file order.
template <class Fields>
std::vector<CatalogueFault> read_star_system_records(Fields& fields, StarSystem& s) {
  std::vector<CatalogueFault> faults;
  for (int n = 1; n <= kCatalogueSystems; ++n) {
    const auto i = static_cast<std::size_t>(n);
    if (!fields.text(s.system_names[i])) return faults;
    for (const CatalogueNumber& number : kCatalogueNumbers) {
      int16_t& value = (s.*number.table)[i];
      if (!fields.integer(value, n, number.name)) return faults;
      if (value < number.lowest || value > number.highest) {
        faults.push_back({n, number.name, std::to_string(value)});
        value = std::clamp(value, number.lowest, number.highest);
      }
    }
    if (!fields.text(s.system_yield[i])) return faults;
    if (!find_yield_level(s.system_yield[i]))
      faults.push_back({n, kYieldField, shown_text(s.system_yield[i])});
  }
  return faults;
}

}  // namespace fleet
