// The headless runner end to end: a new game opens the crew roster, moves
// crew between three jobs and leaves; the turn that follows is checked
// against values worked out from the game's rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "e2e/json_reader.hpp"
#include "e2e/runner_support.hpp"
#include "e2e/turn_rules.hpp"

namespace fleet::testing {
namespace {

uint32_t bits_of(float value) {
  uint32_t b;
  std::memcpy(&b, &value, sizeof b);
  return b;
}

TEST(RunnerE2E, CrewRosterMovesCrewAndLeavesForATurn) {
  constexpr double kClock = 43200.0;
  const ScratchFolder scratch = fresh_dir("roster");
  const fs::path& dir = scratch.path();
  // "Assign Crew" is the first entry. Recycling gives up 30, hydroponics
  // takes 10 and cruiser building 40; Enter leaves the roster.
  const std::string keys = new_game_keys() +
                           " enter"
                           " left left left"
                           " down right"
                           " down down right right right right"
                           " enter";
  const RunnerRun run =
      run_runner(dir, {"--clock", "43200", "--keys", keys, "--state", (dir / "state.json").string(), "--text",
                       (dir / "text.txt").string(), "--sounds", (dir / "sounds.log").string()});
  ASSERT_EQ(run.exit_code, 0) << read_file(run.file("stderr"));

  TurnCrew crew;
  crew.recycling = 870;
  crew.hydroponics = 110;
  crew.building = 140;
  const Expected e = work_out_one_turn(kClock, crew);
  const StateJson state = parse_state(read_file(run.file("state.json")));

  struct FloatCase {
    const char* key;
    float value;
  };
  const FloatCase floats[] = {
      {"job_recycling", 870},     {"job_hydroponics", 110},
      {"job_cruiser_build", 140}, {"job_fleet_repair", 50},
      {"job_medicine", 50},       {"job_training", 500},
      {"job_policing", 120},      {"job_entertainer", 250},
      {"job_navigation", 200},    {"job_research", 800},
      {"job_spies", 200},         {"adjust_step", 0},
      {"roster_reset", 0},        {"roster_exit", 0},
      {"menu_step", 0},           {"cursor_row", 4},
      {"from_menu_exit", 0},      {"food", e.food},
      {"water", e.water},         {"fuel", e.fuel},
      {"minerals", e.minerals},   {"fleet_condition", e.cond},
      {"morale", e.morale},       {"biohealth", e.bio},
      {"skills", e.skills},       {"law_order", e.law},
      {"science", e.science},     {"cruiser_progress", e.progress},
      {"usage_factor", e.usage},  {"stat_total", e.stat_total},
      {"gauge_y", e.gauge_y},
  };
  for (const FloatCase& c : floats) {
    EXPECT_EQ(bits_of(as_float(state.at(c.key))), bits_of(c.value))
        << c.key << ": run " << state.at(c.key).dump() << ", worked out " << c.value;
  }

  struct IntegerCase {
    const char* key;
    long long value;
  };
  const IntegerCase integers[] = {
      {"population", e.population},
      {"population_before_turn", e.population_before_turn},
      {"free_crew", e.free_crew},
      {"cruisers", 12},
      // 18, one step less for leaving by the exit, then 2 (200 spies).
      {"enemy_approach", 19},
  };
  for (const IntegerCase& c : integers) EXPECT_EQ(as_integer(state.at(c.key)), c.value) << c.key;

  // The roster plays nothing: the turn's sound, then the danger loop.
  const std::vector<std::string> played = sounds_in_play(lines_of(read_file(run.file("sounds.log"))));
  EXPECT_EQ(played, (std::vector<std::string>{"play snd_ticktock", "stop mus_battle", "stop mus_credits",
                                              "stop mus_danger", "stop mus_hyper", "stop mus_orbit",
                                              "stop mus_space", "stop mus_title", "loop mus_danger"}));

  // Back on the command menu's "Assign Crew", the roster's marker gone.
  const std::vector<std::string> text = lines_of(read_file(run.file("text.txt")));
  ASSERT_EQ(text.size(), 30u);
  EXPECT_EQ(decode_utf8(text[3]).substr(45, 1), U"\u25C4");
  EXPECT_EQ(decode_utf8(text[10]).substr(78, 1), U" ");
  EXPECT_EQ(decode_utf8(text[10]).substr(61, 16), U"Cruiser bld. 140");
}

}  // namespace
}  // namespace fleet::testing
