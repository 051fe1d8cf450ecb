// The saved game: the 48 fields of one slot file, how they are written and
// how a slot is read and checked before it may change the game.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fleet/game.hpp"

namespace fleet {

constexpr int kSaveFields = 48;
constexpr int kSavedPlanets = 8;
// A slot holds one line of at most 48 short fields; anything much longer
// is not a saved game.
constexpr size_t kSlotMaxBytes = 4096;
// The longest line the name entry takes.
constexpr size_t kCaptainNameMaxLength = 255;

struct SaveRecord {
  int16_t gate = 0;
  int16_t enemy_approach = 0;
  std::string captain_name;
  int16_t population = 0;
  int16_t cruisers = 0;
  FleetStats stats;
  float cruiser_progress = 0;
  CrewRoster crew;
  std::array<int16_t, kSavedPlanets> planet_radius{};  // planets 1..8
  std::array<int16_t, kSavedPlanets> planet_colour{};
  int16_t population_ever = 0;
  RescueFlags rescue;

  bool operator==(const SaveRecord&) const;
};

SaveRecord save_record_of(const Game& g);
// Sets the 48 saved values and nothing else.
void apply_save_record(Game& g, const SaveRecord& record);

// The slot's line without its CR LF: the fields separated by commas,
// integers and singles without their leading blank, the name in double
// quotes.
std::string format_save_line(const SaveRecord& record);

enum class SlotProblem { Empty, Damaged };

struct SlotReading {
  std::optional<SaveRecord> record;  // only a whole, valid slot
  SlotProblem problem = SlotProblem::Damaged;
};

// Reads and checks a whole slot file: exactly 48 fields on one line, a
// number in every number field, a name the name entry could have typed, and
// every value one that a game can hold when it is saved (the range table in
// save_file.cpp). Anything else is refused.
SlotReading read_save_slot(std::string_view bytes);

}  // namespace fleet
