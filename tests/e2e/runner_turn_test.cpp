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
#include "e2e/turn_rules.hpp"

namespace fleet {
namespace {

namespace fs = std::filesystem;
using testing::as_float;
using testing::as_integer;
using testing::parse_state;
using testing::StateJson;
using namespace fleet::testing;

// The runner's arguments: the clock, the keys and every output in `dir`.
std::vector<std::string> arguments(const fs::path& dir, const std::string& clock, const std::string& keys) {
  // Every output flag gets a file in `dir` under a fixed name, so a test can read any of the four
  // outputs back with run.file().
  return {"--clock",  clock,
          "--keys",   keys,
          "--screen", (dir / "screen.png").string(),
          "--text",   (dir / "text.txt").string(),
          "--state",  (dir / "state.json").string(),
          "--sounds", (dir / "sounds.log").string()};
}

// Copies the float's bit pattern so that values are compared exactly: an ordinary float == would
// let 0.0 and -0.0 pass as equal.
uint32_t bits_of(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// The six Downs move the command menu's marker from row 4 ("Assign Crew") two rows at a time to
// row 16, "Wait...", and Enter takes the turn.
TEST(RunnerE2E, OneWaitTurnFromANewGame) {
  constexpr double kClock = 43200.0;
  const ScratchFolder scratch = fresh_dir("wait_turn");
  const fs::path& dir = scratch.path();
  const RunnerRun run =
      run_runner(dir, arguments(dir, "43200", new_game_keys() + " down down down down down down enter"));
  ASSERT_EQ(run.exit_code, 0) << read_file(run.file("stderr"));

  // The worked-out values depend on the clock, so kClock must match the "43200" passed to the
  // runner.
  const Expected e = work_out_one_turn(kClock);
  const StateJson state = parse_state(read_file(run.file("state.json")));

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
  // A mismatch prints both the runner's JSON value and the worked-out float, so a rounding
  // difference shows up in the failure message.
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
      {"population_ever", e.population_ever},
      {"population_before_turn", e.population_before_turn},
      {"free_crew", e.free_crew},
      {"cruisers", 12},
      {"gate", 1},
      {"enemy_approach", 20},
      {"ui_colour", 3},
  };
  for (const IntegerCase& c : integers) EXPECT_EQ(as_integer(state.at(c.key)), c.value) << c.key;

  // The turn's sound, then the danger loop the threat of 20 starts.
  const std::vector<std::string> played = sounds_in_play(lines_of(read_file(run.file("sounds.log"))));
  // sounds_in_play leaves out everything up to the crawl's danger loop, so only the turn's own
  // sounds are compared: the tick, a stop for each of the seven music tracks, then the danger loop
  // again.
  EXPECT_EQ(played, (std::vector<std::string>{"play snd_ticktock", "stop mus_battle", "stop mus_credits",
                                              "stop mus_danger", "stop mus_hyper", "stop mus_orbit",
                                              "stop mus_space", "stop mus_title", "loop mus_danger"}));

  // The command menu with the marker on "Wait...".
  const std::vector<std::string> text = lines_of(read_file(run.file("text.txt")));
  // Widths are counted in decoded characters rather than bytes, because frame and marker
  // characters take several UTF-8 bytes each.
  ASSERT_EQ(text.size(), 30u);
  for (const std::string& line : text) EXPECT_EQ(decode_utf8(line).size(), 80u);
  // text[15] is screen row 16, the row that cursor_row reports, and column 45 is where the marker
  // ◄ stands.
  const std::u32string row16 = decode_utf8(text[15]);
  EXPECT_EQ(row16.substr(24, 7), U"Wait...");
  EXPECT_EQ(row16[45], U'\u25C4');

  // The marker is drawn in palette entry 5, orange.
  std::vector<unsigned char> pixels;
  unsigned width = 0, height = 0;
  // Decoding as 8-bit RGB gives 3 bytes per pixel; 640 by 480 is 80 columns of 8 pixels by 30 rows
  // of 16 pixels.
  ASSERT_EQ(lodepng::decode(pixels, width, height, run.file("screen.png").string(), LCT_RGB, 8), 0u);
  ASSERT_EQ(width, 640u);
  ASSERT_EQ(height, 480u);
  int orange = 0;
  // This scans the character cell of text row 15, column 45: y from 240 to 255 and x from 360 to
  // 367.
  for (unsigned y = 15 * 16; y < 16 * 16; ++y) {
    for (unsigned x = 45 * 8; x < 46 * 8; ++x) {
      const unsigned char* px = &pixels[(y * width + x) * 3];
      if (px[0] == 255 && px[1] == 162 && px[2] == 0) ++orange;
    }
  }
  // The glyph covers only part of its cell, so the test requires at least one orange pixel rather
  // than a full cell.
  EXPECT_GT(orange, 0);
}

// The Right key before Space moves the colour choice from 3 to 4, which the state's ui_colour of 4
// confirms.
TEST(RunnerE2E, FromProgramStartThroughTheColourTheTitleTheNameAndTheCrawlIntoOneTurn) {
  constexpr double kClock = 43200.0;
  const ScratchFolder scratch = fresh_dir("from_start");
  const fs::path& dir = scratch.path();
  // Colour 4, "Start New Game", the captain "Vega", the crawl run through
  // (a key ask after each of its fifteen waits; Enter at its closing
  // prompt), then "Wait...". The seed is taken from the starting clock
  // before the colour choice, so the waits of the crawl change nothing.
  std::string keys = "right space down enter \"Vega\" enter";
  // This is the same crawl sequence new_game_keys builds: fourteen wait:0, Enter at the closing
  // prompt, then the last wait:0.
  for (int step = 1; step <= 14; ++step) keys += " wait:0";
  keys += " enter wait:0 down down down down down down enter";
  const RunnerRun run = run_runner(dir, arguments(dir, "43200", keys));
  ASSERT_EQ(run.exit_code, 0) << read_file(run.file("stderr"));

  // The worked-out values match the default route's because the seed comes from the starting
  // clock, so the name and colour change none of them.
  const Expected e = work_out_one_turn(kClock);
  const StateJson state = parse_state(read_file(run.file("state.json")));
  EXPECT_EQ(state.at("captain_name").get<std::string>(), "Vega");
  EXPECT_EQ(as_integer(state.at("ui_colour")), 4);
  EXPECT_EQ(as_integer(state.at("intro_row")), -1);
  EXPECT_EQ(state.at("enter_reply").get<std::string>(), "");
  EXPECT_EQ(state.at("title_answer").get<std::string>(), "");
  EXPECT_EQ(state.at("old_captain_name").get<std::string>(), "");
  EXPECT_EQ(as_integer(state.at("population")), e.population);
  EXPECT_EQ(as_integer(state.at("population_ever")), e.population_ever);
  EXPECT_EQ(as_integer(state.at("enemy_approach")), 20);
  EXPECT_EQ(as_float(state.at("cursor_row")), 16.0f);
  // singles and worked_out are parallel arrays in the same order, and the count of 6 is written
  // out by hand.
  const char* singles[] = {"food", "water", "fuel", "minerals", "morale", "science"};
  const float worked_out[] = {e.food, e.water, e.fuel, e.minerals, e.morale, e.science};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(bits_of(as_float(state.at(singles[i]))), bits_of(worked_out[i])) << singles[i];

  // The title's music and voice, the name's stops, the crawl's danger loop
  // that plays on into the game, then the turn.
  std::vector<std::string> played;
  // Only "open" lines are dropped here, not everything before the crawl, because this test checks
  // the title's and the name screen's sounds as well.
  for (const std::string& line : lines_of(read_file(run.file("sounds.log"))))
    if (!line.starts_with("open ")) played.push_back(line);
  const std::vector<std::string> stop_all = {"stop mus_battle", "stop mus_credits", "stop mus_danger",
                                             "stop mus_hyper",  "stop mus_orbit",   "stop mus_space",
                                             "stop mus_title"};
  // The expected order is: stop all, then the title loop and voice; stop all again, the intro
  // voice stopped and the danger loop started; the turn's tick; a last stop-all and the danger
  // loop.
  std::vector<std::string> expected = stop_all;
  for (const char* line : {"loop mus_title", "play snd_intro"}) expected.push_back(line);
  expected.insert(expected.end(), stop_all.begin(), stop_all.end());
  for (const char* line : {"stop snd_intro", "loop mus_danger", "play snd_ticktock"}) expected.push_back(line);
  expected.insert(expected.end(), stop_all.begin(), stop_all.end());
  expected.push_back("loop mus_danger");
  EXPECT_EQ(played, expected);

  // The captain's name on the command screen.
  const std::vector<std::string> text = lines_of(read_file(run.file("text.txt")));
  ASSERT_EQ(text.size(), 30u);
  EXPECT_NE(decode_utf8(text[0]).find(U"Captain: Vega"), std::u32string::npos) << text[0];
}

// Esc right after the new game takes no turn, so enemy_approach stays at 18, against 20 after one
// Wait turn; row 30 still shows the prompt.
TEST(RunnerE2E, EscEndsTheRunAndTheOutputsAreStillWritten) {
  const ScratchFolder scratch = fresh_dir("esc");
  const fs::path& dir = scratch.path();
  // Clock 100 is used because no turn follows and no worked-out value depends on it.
  const RunnerRun run = run_runner(dir, arguments(dir, "100", new_game_keys() + " esc"));
  ASSERT_EQ(run.exit_code, 0) << read_file(run.file("stderr"));
  const std::vector<std::string> text = lines_of(read_file(run.file("text.txt")));
  ASSERT_EQ(text.size(), 30u);
  EXPECT_TRUE(text[29].starts_with("Press any key to continue")) << text[29];
  EXPECT_TRUE(fs::exists(run.file("screen.png")));
  EXPECT_TRUE(fs::exists(run.file("sounds.log")));
  EXPECT_EQ(as_integer(parse_state(read_file(run.file("state.json"))).at("enemy_approach")), 18);
}

TEST(RunnerE2E, KeysMayComeFromAFile) {
  const ScratchFolder scratch = fresh_dir("keys_file");
  const fs::path& dir = scratch.path();
  // Newlines in the key file separate keys just as blanks do, and two Downs from row 4 land on row
  // 8.
  std::ofstream(dir / "keys.txt") << new_game_keys() << "\ndown\ndown\n";
  const RunnerRun run = run_runner(dir, {"--clock", "100", "--keys", "@" + (dir / "keys.txt").string(),
                                         "--state", (dir / "state.json").string()});
  ASSERT_EQ(run.exit_code, 0) << read_file(run.file("stderr"));
  EXPECT_EQ(as_float(parse_state(read_file(run.file("state.json"))).at("cursor_row")), 8.0f);
}

// Each case must exit with 2 and write something to standard error: no flags, a missing --keys or
// --clock, a clock that is not a number, an unknown key name, an unknown flag, a flag with no
// value, and a key file that cannot be read.
TEST(RunnerE2E, BadArgumentsExitWith2) {
  const std::vector<std::string> cases[] = {
      {},
      {"--clock", "5"},
      {"--keys", "enter"},
      {"--clock", "noon", "--keys", "enter"},
      {"--clock", "5", "--keys", "enter jump"},
      {"--clock", "5", "--keys", "enter", "--frobnicate", "1"},
      {"--clock", "5", "--keys", "enter", "--state"},
      {"--clock", "5", "--keys", "@/nonexistent/keys.txt"},
  };
  const ScratchFolder dir = fresh_dir("bad_arguments");
  for (const std::vector<std::string>& arguments : cases) {
    std::string shown;
    for (const std::string& argument : arguments) shown += " " + argument;
    const RunnerRun run = run_runner(dir.path(), arguments);
    EXPECT_EQ(run.exit_code, 2) << shown;
    EXPECT_FALSE(read_file(run.file("stderr")).empty()) << shown;
  }
  // --help is the one argument-only call that ends with 0, and its usage, written to standard
  // output, mentions the @FILE form of --keys.
  const RunnerRun help = run_runner(dir.path(), {"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(read_file(help.file("stdout")).find("@FILE"), std::string::npos);
}

}  // namespace
}  // namespace fleet
