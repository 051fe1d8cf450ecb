// The headless runner end to end: a new game and one "Wait..." turn, checked
// against values worked out by hand from the game's rules.
#include <gtest/gtest.h>
#include <lodepng.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/json_reader.hpp"
#include "e2e/runner_support.hpp"

namespace fleet {
namespace {

namespace fs = std::filesystem;
using testing::JsonReader;
using testing::JsonValue;
using namespace fleet::testing;

std::string outputs(const fs::path& dir) {
  return " --screen " + quoted((dir / "screen.png").string()) + " --text " +
         quoted((dir / "text.txt").string()) + " --state " + quoted((dir / "state.json").string()) +
         " --sounds " + quoted((dir / "sounds.log").string());
}

uint32_t bits_of(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// The 24-bit generator of the game's runtime, written out here so that the
// expected values do not come from the program under test.
struct Generator {
  uint32_t state = 327680;
  void seed(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const auto m = uint32_t(bits >> 32);
    state = ((m ^ (m >> 16)) & 0xFFFF) * 256 + (state & 255);
  }
  double next() {
    state = (state * 16598013u + 12820163u) & 0xFFFFFF;
    return double(float(state) / 16777216.0f);
  }
};

float f(double x) { return float(x); }
double D(float x) { return double(x); }

// Everything a fresh run reaches after "Wait..." from the first command
// screen, worked out step by step.
struct Expected {
  int population = 0, population_before_turn = 0, population_ever = 0, free_crew = 0;
  float progress = 0, usage = 0, gauge_y = 0, stat_total = 0;
  float food, water, fuel, minerals, cond, morale, bio, skills, law, science;
  float food_before, water_before, fuel_before, minerals_before, cond_before, morale_before, bio_before,
      skills_before, law_before, science_before;
};

Expected work_out_one_turn(double clock) {
  Generator rng;
  rng.seed(double(float(clock)));  // 43200 is a whole tick of the 18.2 Hz clock

  Expected e;
  // The new game draws the population...
  int P = 6000 + int(std::floor(rng.next() * 150.0)) + 1;
  e.population_ever = P;
  // ...and the first star map draws three fractions for each of 500 stars.
  for (int i = 0; i < 1500; ++i) rng.next();

  // The new-game values.
  float food = 49, water = 53, fuel = 44, minerals = 76, cond = 82, morale = 35, bio = 69, skills = 6,
        law = 78, science = 5;
  const double hydroponics = 100, recycling = 900, repair = 50, building = 100, medicine = 50, training = 500,
               policing = 120, entertainers = 250, navigation = 200, research = 800, spies = 200;
  const double gate = 1, cruisers = 12;
  const double spy = 991.0 - spies;  // the spy term's numerator

  // Usage: 900 recyclers and science 5.
  const float usage = f((100.0 - (recycling * 0.5 + D(science) * 3.0) * 0.1) * 0.01);

  // Cruiser building: 76 minerals cover the cost of 5.4; no cruiser yet.
  e.progress = f(28.0 + building / 5.1 + D(skills) * 0.3);

  // Population: the policing roll, then the spy roll, then the thresholds.
  e.population_before_turn = P;
  const double p = std::floor(rng.next() * policing * 0.2) + 1.0;
  if (P > 500 && p == 1.0) P -= 1;
  const double q = std::floor(rng.next() * spies * 0.2) + 1.0;
  if (P > 800 && q == 1.0 && spies < 300) P -= 1;
  if (P > 5000) P -= 1;
  if (P > 4420) P -= 1;
  if (P > 2610) P += int(std::nearbyint(D(law) * 0.07)) - 7;
  if (P > 2170) P += int(std::nearbyint(D(bio) * 0.05)) - 5;

  // Food.
  e.food_before = food;
  float d = f(-1.0 - (P + 1.0) / (D(morale) + 1000.0 + D(skills) + D(science) + D(bio) - D(law)));
  d = f(D(d) - training / 600.0);  // biohealth 69 and law 78 cost nothing more
  d = f(D(d) * D(usage));
  food = f(D(food) + D(d));
  food = f(D(food) + hydroponics * 0.005 + D(science) * 0.05);
  food = f(D(food) - spy / 1000.0);
  food = f(D(food) - 0.35);

  // Water: hydroponics drink h = 0.9.
  e.water_before = water;
  d = f(-(P + 1.0) / ((D(science) + D(bio)) * 2.5 + 900.0));
  d = f(D(d) - repair / 800.0);
  d = f(D(d) - building / 2000.0);
  d = f(D(d) * D(usage));
  water = f(D(water) + D(d));
  water = f(D(water) - (hydroponics - 2.0 * D(science)) * 0.01);
  water = f(D(water) - spy / 1500.0);
  water = f(D(water) - 0.5);

  // Minerals: building cost c = 5.4.
  e.minerals_before = minerals;
  const double c = building / 20.0 - D(skills) * 0.1 + 1.0;
  d = f(0.0 - c);
  minerals = f(D(minerals) - 1.0);
  d = f(D(d) - repair / (D(skills) + 50.0 + D(morale)));
  d = f(D(d) - research / 200.0);
  d = f(D(d) - medicine / 150.0);
  d = f(D(d) * D(usage));
  minerals = f(D(minerals) + D(d));
  minerals = f(D(minerals) - spy / 1500.0);
  minerals = f(D(minerals) - 0.5);

  // Fuel.
  e.fuel_before = fuel;
  fuel = f(D(fuel) + D(science) * 0.01);
  fuel = f(D(fuel) - spy / 2500.0);
  fuel = f(D(fuel) - building * 0.001);
  fuel = f(D(fuel) - repair * 0.0015);
  fuel = f(D(fuel) - 0.65);

  // Fleet condition.
  e.cond_before = cond;
  if (D(minerals) >= repair / (D(skills) + 50.0 + D(morale)))
    cond = f(D(cond) + (repair + D(skills) + D(morale)) / 50.0);
  cond = f(D(cond) + (policing + D(skills) * 4.0) / 900.0);
  cond = f(D(cond) - (2000.0 - spies * 2.0) / 850.0);
  if (cond > 68) cond = f(D(cond) - 1.1);
  cond = f(D(cond) - gate / 100.0);

  // Morale.
  e.morale_before = morale;
  morale = f(D(morale) + cruisers * 0.08);
  if (food > 60) morale = f(D(morale) + 0.6);
  if (water > 60) morale = f(D(morale) + 0.6);
  if (food < 35) morale = f(D(morale) - 1.2);
  if (water < 35) morale = f(D(morale) - 1.2);
  morale = f(D(morale) + D(law) / 80.0);
  morale = f(D(morale) + entertainers / (220.0 - D(skills)));
  morale = f(D(morale) - spy / 1000.0);
  morale = f(D(morale) - (spies * 0.012) * (spies * 0.012) * 0.1);
  morale = f(D(morale) + D(bio) / 90.0);
  morale = f(D(morale) + medicine / 500.0);
  morale = f(D(morale) + gate / 90.0);
  if (morale > 50) morale = f(D(morale) - 0.75);

  // Biohealth.
  e.bio_before = bio;
  bio = f(D(bio) + (medicine + D(science) * 2.5) * 0.005);
  bio = f(D(bio) + training / 1200.0);
  bio = f(D(bio) + entertainers / 1500.0);
  bio = f(D(bio) + recycling / 2500.0);
  bio = f(D(bio) - spy / 1000.0);
  if (food < 20) bio = f(D(bio) - (30.0 - D(food)) * 0.1);
  if (water < 30) bio = f(D(bio) - (40.0 - D(water)) * 0.1);
  if (morale < 75) bio = f(D(bio) - (75.0 - D(morale)) * 0.025);
  if (fuel > 50) bio = f(D(bio) - 0.5);
  if (P > 2000) bio = f(D(bio) - 0.87);

  // Law and order.
  e.law_before = law;
  law = f(D(law) + (policing / 10.0 + 200.0 - D(law) * 2.0) / 25.0 - 2.0);
  law = f(D(law) + D(skills) * 0.01);
  if (morale < 70) law = f(D(law) - (70.0 - D(morale)) / 100.0);
  if (morale >= 80) law = f(D(law) + D(morale) / 200.0);
  if (bio > 50) law = f(D(law) + D(bio) / 80.0);
  if (law < 80) law = f(D(law) + gate / 250.0);
  if (law < 80) law = f(D(law) + D(science) / 100.0);
  law = f(D(law) - entertainers / (D(morale) * 2.0 + 200.0));
  if (law > 20) law = f(D(law) - spy / 1000.0);
  if (law > 50) law = f(D(law) - 0.75);
  if (law > 89) law = f(D(law) - 0.9);

  // Skills, then science with the new skills.
  e.skills_before = skills;
  skills = f(D(skills) + (D(morale) + D(bio)) / 90.0);
  skills = f(D(skills) + training / 200.0);
  skills = f(D(skills) + navigation / 1800.0);
  skills = f(D(skills) + repair / 3500.0);
  skills = f(D(skills) - entertainers / (D(morale) + 990.0) * 5.5);
  skills = f(D(skills) - spy / 1200.0);
  if (skills < 65) skills = f(D(skills) + D(bio) * 0.002);
  if (skills < 65) skills = f(D(skills) + 0.2);

  e.science_before = science;
  science = f(D(science) + research / (401.0 - D(morale) - D(skills) - D(science) - training * 0.05));
  science = f(D(science) + medicine / 500.0);
  science = f(D(science) + navigation / 2000.0);
  science = f(D(science) - entertainers / (D(morale) * 3.0 + 990.0) * 4.0);
  science = f(D(science) - spy / 1200.0);
  if (science < 65) science = f(D(science) + D(bio) * 0.004);
  if (science < 65) science = f(D(science) + 0.15);

  e.food = food, e.water = water, e.fuel = fuel, e.minerals = minerals, e.cond = cond;
  e.morale = morale, e.bio = bio, e.skills = skills, e.law = law, e.science = science;
  e.population = P;
  // Every value is inside its limits, so the panel refresh changes none; its
  // roster-costs panel works the usage factor out again with the new science.
  e.usage = f((100.0 - (recycling * 0.5 + D(science) * 3.0) * 0.1) * 0.01);
  e.free_crew = P - 18 * 12 - 3270;
  e.stat_total = f(D(food) + D(water) + D(fuel) + D(minerals) + D(cond) + D(morale) + D(bio) + D(skills) +
                   D(law) + D(science));
  e.gauge_y = f((navigation + D(science) * 6.0 + D(skills) * 3.0 + D(morale)) / 5.35 + 90.0);
  return e;
}

TEST(RunnerE2E, OneWaitTurnFromANewGame) {
  constexpr double kClock = 43200.0;
  const fs::path dir = fresh_dir("wait_turn");
  const RunnerRun run = run_runner(dir, "--clock 43200 --keys '" + new_game_keys() +
                                            " down down down down down down enter'" + outputs(dir));
  ASSERT_EQ(run.exit_code, 0) << read_file(run.file("stderr"));

  const Expected e = work_out_one_turn(kClock);
  const JsonValue state = JsonReader::parse(read_file(run.file("state.json")));

  struct FloatCase {
    const char* key;
    float value;
  };
  const FloatCase floats[] = {
      {"food", e.food},
      {"water", e.water},
      {"fuel", e.fuel},
      {"minerals", e.minerals},
      {"fleet_condition", e.cond},
      {"morale", e.morale},
      {"biohealth", e.bio},
      {"skills", e.skills},
      {"law_order", e.law},
      {"science", e.science},
      {"food_before", e.food_before},
      {"water_before", e.water_before},
      {"fuel_before", e.fuel_before},
      {"minerals_before", e.minerals_before},
      {"condition_before", e.cond_before},
      {"morale_before", e.morale_before},
      {"biohealth_before", e.bio_before},
      {"skills_before", e.skills_before},
      {"law_before", e.law_before},
      {"science_before", e.science_before},
      {"cruiser_progress", e.progress},
      {"usage_factor", e.usage},
      {"stat_total", e.stat_total},
      {"gauge_y", e.gauge_y},
      {"hull_change", 0},
      {"event_roll", 0},
      {"spy_roll", 0},
      {"sabotage_pending", 0},
      {"danger_music_on", 1},
      {"cursor_row", 16},
      {"fuel_per_cruiser", 0.35f},
  };
  for (const FloatCase& c : floats) {
    EXPECT_EQ(bits_of(state[c.key].as_float()), bits_of(c.value))
        << c.key << ": run " << state[c.key].text << ", worked out " << c.value;
  }

  struct IntegerCase {
    const char* key;
    long long value;
  };
  const IntegerCase integers[] = {
      {"population", e.population},
      {"population_ever", e.population_ever},
      {"population_before_turn", e.population_before_turn},
      {"free_crew", e.free_crew},
      {"cruisers", 12},
      {"gate", 1},
      {"enemy_approach", 20},
      {"ui_colour", 3},
  };
  for (const IntegerCase& c : integers) EXPECT_EQ(state[c.key].as_integer(), c.value) << c.key;

  // The turn's sound, then the danger loop the threat of 20 starts.
  const std::vector<std::string> played = sounds_in_play(lines_of(read_file(run.file("sounds.log"))));
  EXPECT_EQ(played, (std::vector<std::string>{"play snd_ticktock", "stop mus_battle", "stop mus_credits",
                                              "stop mus_danger", "stop mus_hyper", "stop mus_orbit",
                                              "stop mus_space", "stop mus_title", "loop mus_danger"}));

  // The command menu with the marker on "Wait...".
  const std::vector<std::string> text = lines_of(read_file(run.file("text.txt")));
  ASSERT_EQ(text.size(), 30u);
  for (const std::string& line : text) EXPECT_EQ(decode_utf8(line).size(), 80u);
  const std::u32string row16 = decode_utf8(text[15]);
  EXPECT_EQ(row16.substr(24, 7), U"Wait...");
  EXPECT_EQ(row16[45], U'\u25C4');

  // The marker is drawn in palette entry 5, orange.
  std::vector<unsigned char> pixels;
  unsigned width = 0, height = 0;
  ASSERT_EQ(lodepng::decode(pixels, width, height, run.file("screen.png").string(), LCT_RGB, 8), 0u);
  ASSERT_EQ(width, 640u);
  ASSERT_EQ(height, 480u);
  int orange = 0;
  for (unsigned y = 15 * 16; y < 16 * 16; ++y) {
    for (unsigned x = 45 * 8; x < 46 * 8; ++x) {
      const unsigned char* px = &pixels[(y * width + x) * 3];
      if (px[0] == 255 && px[1] == 162 && px[2] == 0) ++orange;
    }
  }
  EXPECT_GT(orange, 0);
}

TEST(RunnerE2E, EscEndsTheRunAndTheOutputsAreStillWritten) {
  const fs::path dir = fresh_dir("esc");
  const RunnerRun run = run_runner(dir, "--clock 100 --keys '" + new_game_keys() + " esc'" + outputs(dir));
  ASSERT_EQ(run.exit_code, 0) << read_file(run.file("stderr"));
  const std::vector<std::string> text = lines_of(read_file(run.file("text.txt")));
  ASSERT_EQ(text.size(), 30u);
  EXPECT_TRUE(text[29].starts_with("Press any key to continue")) << text[29];
  EXPECT_TRUE(fs::exists(run.file("screen.png")));
  EXPECT_TRUE(fs::exists(run.file("sounds.log")));
  EXPECT_EQ(JsonReader::parse(read_file(run.file("state.json")))["enemy_approach"].as_integer(), 18);
}

TEST(RunnerE2E, KeysMayComeFromAFile) {
  const fs::path dir = fresh_dir("keys_file");
  std::ofstream(dir / "keys.txt") << new_game_keys() << "\ndown\ndown\n";
  const RunnerRun run = run_runner(dir, "--clock 100 --keys " + quoted("@" + (dir / "keys.txt").string()) +
                                            " --state " + quoted((dir / "state.json").string()));
  ASSERT_EQ(run.exit_code, 0) << read_file(run.file("stderr"));
  EXPECT_EQ(JsonReader::parse(read_file(run.file("state.json")))["cursor_row"].as_float(), 8.0f);
}

TEST(RunnerE2E, BadArgumentsExitWith2) {
  const char* cases[] = {
      "",
      "--clock 5",
      "--keys enter",
      "--clock noon --keys enter",
      "--clock 5 --keys 'enter jump'",
      "--clock 5 --keys enter --frobnicate 1",
      "--clock 5 --keys enter --state",
      "--clock 5 --keys @/nonexistent/keys.txt",
  };
  for (const char* arguments : cases) {
    const RunnerRun run = run_runner(fresh_dir("bad_arguments"), arguments);
    EXPECT_EQ(run.exit_code, 2) << arguments;
    EXPECT_FALSE(read_file(run.file("stderr")).empty()) << arguments;
  }
  const RunnerRun help = run_runner(fresh_dir("help"), "--help");
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(read_file(help.file("stdout")).find("@FILE"), std::string::npos);
}

}  // namespace
}  // namespace fleet
