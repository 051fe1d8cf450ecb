// End to end: a new game jumps one system, harvests its water and then its
// fuel (the harvest screen reopening after each turn), and leaves through
// "Menu". The run is stopped at every stage, so each harvest is checked
// against the stocks the stage before it left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/json_reader.hpp"
#include "e2e/runner_support.hpp"

namespace {

using namespace fleet::testing;

constexpr float kFuelPerCruiser = 0.35f;

float f(double x) { return static_cast<float>(x); }
double D(float x) { return static_cast<double>(x); }

// Each cruiser sent burns its own fuel, stored after each.
float burn(float fuel, int cruisers) {
  for (int i = 0; i < cruisers; ++i) fuel = f(D(fuel) - D(kFuelPerCruiser));
  return fuel;
}

struct Stage {
  StateJson state;
  std::vector<std::string> text;
  float number(const char* key) const { return as_float(state.at(key)); }
  long long integer(const char* key) const { return as_integer(state.at(key)); }
  std::string yield(int system) const {
    return state.at("system_yield").at(static_cast<std::size_t>(system)).get<std::string>();
  }
};

Stage run_stage(const std::string& name, const std::string& keys) {
  const ScratchFolder scratch = fresh_dir("harvest_" + name);
  const fs::path& dir = scratch.path();
  const RunnerRun run =
      run_runner(dir, {"--clock", "36000", "--keys", keys, "--state", (dir / "state.json").string(), "--text",
                       (dir / "text.txt").string()});
  EXPECT_EQ(run.exit_code, 0) << name << ": " << read_file(run.file("stderr"));
  Stage stage{parse_state(read_file(dir / "state.json")), lines_of(read_file(dir / "text.txt"))};
  return stage;
}

TEST(HarvestEndToEnd, JumpHarvestTwiceAndLeaveThroughMenu) {
  // Down to "Jump to New System", the first destination, any key out of
  // hyperspace; then "Mine Star System" from the first command row.
  const std::string jump = new_game_keys() + " down down down down down enter enter space";
  const std::string open = jump + " down enter";
  const std::string water = open + " down down down right right enter";  // 2 cruisers on water
  const std::string after_water = water + " enter";
  const std::string fuel = after_water + " down right right enter";  // 2 cruisers on fuel
  const std::string after_fuel = fuel + " enter";
  const std::string leave = after_fuel + " up enter";

  // Alpha Centauri, system 2: all four resources at "High".
  const Stage a = run_stage("open", open);
  EXPECT_EQ(a.integer("gate"), 2);
  EXPECT_EQ(a.yield(2), "High");
  EXPECT_EQ(a.number("yield_factor"), 1.5f);
  EXPECT_EQ(a.integer("harvest_cruisers"), 0);
  EXPECT_EQ(a.number("cursor_row"), 15.0f);
  EXPECT_EQ(a.integer("harvest_colour_minerals"), 7);
  EXPECT_EQ(a.integer("harvest_colour_fuel"), 5);
  EXPECT_EQ(a.integer("harvest_colour_food"), 10);
  EXPECT_EQ(a.integer("harvest_colour_water"), 9);
  EXPECT_EQ(a.integer("enemy_approach"), 2) << "0 after the jump, 2 after its turn";

  // The water harvest, shown in its box and waiting for Enter.
  const Stage b = run_stage("water", water);
  const float water_gain = f(1.5 * 3.6 * 2);
  EXPECT_EQ(b.number("gain_water"), water_gain);
  EXPECT_EQ(b.number("gain_fuel"), 0.0f);
  EXPECT_EQ(b.number("water"), f(D(a.number("water")) + D(water_gain)));
  EXPECT_EQ(b.number("fuel"), burn(a.number("fuel"), 2));
  EXPECT_EQ(b.integer("cruisers"), a.integer("cruisers")) << "two cruisers are never lost";
  EXPECT_EQ(b.integer("population"), a.integer("population"));
  EXPECT_EQ(b.integer("lost_cruisers"), 0);
  EXPECT_EQ(b.integer("harvest_cruisers"), 2);
  EXPECT_EQ(b.integer("enemy_approach"), 5);
  EXPECT_EQ(b.number("morale"), f(D(a.number("morale")) + 3.3));
  EXPECT_EQ(b.number("law_order"), f(D(a.number("law_order")) + 2.5));
  EXPECT_EQ(b.yield(2), "Medium");
  EXPECT_EQ(b.number("result_x"), 185.0f);
  EXPECT_EQ(b.number("result_y"), 245.0f);
  EXPECT_EQ(b.number("confirm_count"), 0.0f);
  EXPECT_EQ(decode_utf8(b.text.at(6)).substr(23, 19), U"Harvesting Results:");
  EXPECT_EQ(decode_utf8(b.text.at(8)).substr(24, 5), U"\u263C -.7");
  EXPECT_EQ(decode_utf8(b.text.at(8)).substr(44, 4), U"\u25D8 10");

  // Enter: the turn runs from the harvested stocks and reopens the screen.
  const Stage c = run_stage("after_water", after_water);
  EXPECT_EQ(c.number("water_before"), b.number("water"));
  EXPECT_EQ(c.number("fuel_before"), b.number("fuel"));
  EXPECT_EQ(c.number("morale_before"), b.number("morale"));
  EXPECT_EQ(c.integer("enemy_approach"), 7);
  EXPECT_EQ(c.integer("harvest_cruisers"), 0);
  EXPECT_EQ(c.number("cursor_row"), 15.0f);
  EXPECT_EQ(c.number("yield_factor"), 1.0f);
  EXPECT_EQ(c.number("gain_water"), 0.0f);
  EXPECT_EQ(decode_utf8(c.text.at(12)).substr(31, 13), U"Yield: Medium");

  // The fuel harvest at "Medium".
  const Stage d = run_stage("fuel", fuel);
  const float fuel_gain = f(1.0 * 2 + 3 + D(c.number("science")) * 0.1);
  EXPECT_EQ(d.number("gain_fuel"), fuel_gain);
  EXPECT_EQ(d.number("fuel"), burn(f(D(c.number("fuel")) + D(fuel_gain)), 2));
  EXPECT_EQ(d.number("water"), c.number("water"));
  EXPECT_EQ(d.integer("cruisers"), c.integer("cruisers"));
  EXPECT_EQ(d.integer("population"), c.integer("population"));
  EXPECT_EQ(d.integer("enemy_approach"), 10);
  EXPECT_EQ(d.yield(2), "Low");

  const Stage e = run_stage("after_fuel", after_fuel);
  EXPECT_EQ(e.number("fuel_before"), d.number("fuel"));
  EXPECT_EQ(e.integer("enemy_approach"), 12);
  EXPECT_EQ(e.number("yield_factor"), 0.75f);
  EXPECT_EQ(e.integer("harvest_cruisers"), 0);
  EXPECT_EQ(decode_utf8(e.text.at(12)).substr(31, 10), U"Yield: Low");

  // "Menu": a turn with the smaller threat step, then the command menu.
  const Stage g = run_stage("leave", leave);
  EXPECT_EQ(g.integer("harvest_cruisers"), 0);
  EXPECT_EQ(g.number("from_menu_exit"), 0.0f);
  EXPECT_EQ(g.integer("enemy_approach"), 13) << "12 - 1 + 2";
  EXPECT_EQ(g.number("food_before"), e.number("food"));
  EXPECT_EQ(g.number("morale_before"), e.number("morale"));
  EXPECT_EQ(g.number("cursor_row"), 6.0f);
  EXPECT_EQ(g.yield(2), "Low");
  EXPECT_EQ(g.yield(1), "Medium") << "the home system was never harvested";
  EXPECT_EQ(decode_utf8(g.text.at(5)).substr(24, 16), U"Mine Star System");
}

}  // namespace
