// End to end: a new game plays a jump and two turns and is saved into slot 2
// through the runner; that slot is then loaded and plays one turn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/json_reader.hpp"
#include "e2e/runner_support.hpp"
#include "fleet/fleet.hpp"
#include "fleet/state_json.hpp"
#include "test_support.hpp"

namespace fleet {
namespace {

namespace fs = std::filesystem;
using testing::StateJson;
using namespace fleet::testing;

constexpr double kSaveClock = 36000;
constexpr double kLoadClock = 50000;

// A second run: accent colour 4, "Continue Old Game" (the title menu's
// first entry), slot 2 in the load box; then from "Assign Crew" down to
// "Wait...".
const char* kToTheLoadBox = "right space enter";
const char* kLoadSlot2 = " down enter";
const char* kWait = " down down down down down down enter";

// From the first command screen: "Jump to New System", the first
// destination, any key out of hyperspace (the turn after the jump), then
// "Wait..." twice.
std::string played_keys() {
  return new_game_keys() +
         " down down down down down enter enter space down down down down down down enter enter";
}
// "Save & Quit" is the entry below "Wait..."; the save box's second slot.
const char* kSaveIntoSlot2 = " down enter down enter";

// A data folder of its own for a run: the game's files linked in.
fs::path data_copy(const fs::path& dir) {
  const fs::path data = dir / "data";
  fs::create_directories(data);
  for (const auto& entry : fs::directory_iterator(source_data_dir())) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("SAVE") && !name.ends_with(".tmp")) fs::create_symlink(entry.path(), data / name);
  }
  return data;
}

StateJson run_to_state(const fs::path& dir, const std::string& keys, double clock = kSaveClock) {
  const RunnerRun run =
      run_runner(dir, {"--clock", std::to_string(clock), "--data", (dir / "data").string(), "--keys", keys,
                       "--state", (dir / "state.json").string(), "--text", (dir / "text.txt").string()});
  EXPECT_EQ(run.exit_code, 0) << read_file(run.file("stderr"));
  return parse_state(read_file(dir / "state.json"));
}

std::string whole(double value) {
  const auto n = static_cast<long long>(value);
  EXPECT_EQ(double(n), value) << "a saved value that is not whole";
  return std::to_string(n);
}

const char* kStats[] = {"food",   "water",     "fuel",   "minerals",  "fleet_condition",
                        "morale", "biohealth", "skills", "law_order", "science"};
const char* kJobsInSaveOrder[] = {"job_hydroponics", "job_recycling", "job_fleet_repair", "job_cruiser_build",
                                  "job_medicine",    "job_training",  "job_policing",     "job_entertainer",
                                  "job_navigation",  "job_spies",     "job_research"};
const char* kFlags[] = {"teveli_returned", "obrix_met", "quastrin_met", "lumari_joined"};

// The line the save must write for a game in state `s`, worked out field by
// field: the ten statistics and the building progress cut to whole numbers.
std::string expected_line(const StateJson& s) {
  std::vector<std::string> fields;
  for (const char* key : {"gate", "enemy_approach"}) fields.push_back(std::to_string(as_integer(s.at(key))));
  fields.push_back("\"" + s.at("captain_name").get<std::string>() + "\"");
  for (const char* key : {"population", "cruisers"}) fields.push_back(std::to_string(as_integer(s.at(key))));
  for (const char* key : kStats) fields.push_back(whole(std::trunc(double(as_float(s.at(key))))));
  fields.push_back(whole(std::trunc(double(as_float(s.at("cruiser_progress"))))));
  for (const char* key : kJobsInSaveOrder) fields.push_back(whole(as_float(s.at(key))));
  for (int planet = 1; planet <= 8; ++planet) {
    fields.push_back(std::to_string(as_integer(s.at("planet_radius").at(planet))));
    fields.push_back(std::to_string(as_integer(s.at("planet_colour").at(planet))));
  }
  fields.push_back(std::to_string(as_integer(s.at("population_ever"))));
  for (const char* key : kFlags) fields.push_back(whole(as_float(s.at(key))));
  std::string line;
  for (const std::string& field : fields) line += (line.empty() ? "" : ",") + field;
  return line + "\r\n";
}

// The game of the first run just before "Save & Quit", and the slot file
// the second run wrote.
struct SavedRun {
  ScratchFolder folder;  // the second run's; its data folder holds the slot
  StateJson before_save{};
  StateJson after_save{};
  fs::path data{};
  std::string slot{};
};

SavedRun save_a_game(const std::string& name) {
  SavedRun saved{fresh_dir(name + "_saved")};
  {
    const ScratchFolder scratch = fresh_dir(name + "_played");
    const fs::path& played = scratch.path();
    data_copy(played);
    saved.before_save = run_to_state(played, played_keys());
  }
  const fs::path& dir = saved.folder.path();
  saved.data = data_copy(dir);
  saved.after_save = run_to_state(dir, played_keys() + kSaveIntoSlot2);
  saved.slot = read_file(saved.data / "SAVE2");
  return saved;
}

TEST(SaveLoadRunner, SaveAndQuitWritesTheRunsGameIntoSlot2) {
  const SavedRun saved = save_a_game("save");
  const StateJson& before = saved.before_save;
  ASSERT_EQ(as_integer(before.at("gate")), 2) << "the jump was made";
  ASSERT_EQ(as_integer(before.at("enemy_approach")), 6) << "two turns after the jump";

  EXPECT_EQ(saved.slot, expected_line(before));
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(saved.data))
    if (!entry.is_symlink()) written.push_back(entry.path().filename().string());
  EXPECT_EQ(written, std::vector<std::string>{"SAVE2"});

  // The truncation stands in the game itself; everything else is as it was.
  for (const char* key : kStats)
    EXPECT_EQ(as_float(saved.after_save.at(key)), std::trunc(as_float(before.at(key)))) << key;
  for (const char* key : kJobsInSaveOrder)
    EXPECT_EQ(as_float(saved.after_save.at(key)), as_float(before.at(key))) << key;
  const std::vector<std::string> text = lines_of(read_file(saved.data.parent_path() / "text.txt"));
  ASSERT_EQ(text.size(), 30u);
  EXPECT_TRUE(text[29].starts_with("Press any key to continue")) << text[29];
}

// The saved values of state `s` set straight into a game, cut as a save
// cuts them: what a load of that save must give.
void set_saved_values(Game& g, const StateJson& s) {
  auto cut = [&s](const char* key) { return float(std::trunc(double(as_float(s.at(key))))); };
  auto i16 = [&s](const char* key) { return int16_t(as_integer(s.at(key))); };
  g.voyage.gate = i16("gate");
  g.voyage.enemy_approach = i16("enemy_approach");
  g.voyage.captain_name = s.at("captain_name").get<std::string>();
  g.counts.population = i16("population");
  g.counts.cruisers = i16("cruisers");
  g.stats =
      FleetStats{cut("food"),   cut("water"),     cut("fuel"),   cut("minerals"),  cut("fleet_condition"),
                 cut("morale"), cut("biohealth"), cut("skills"), cut("law_order"), cut("science")};
  g.counts.cruiser_progress = cut("cruiser_progress");
  CrewRoster& c = g.crew;
  float* jobs[] = {&c.job_hydroponics, &c.job_recycling, &c.job_fleet_repair, &c.job_cruiser_build,
                   &c.job_medicine,    &c.job_training,  &c.job_policing,     &c.job_entertainer,
                   &c.job_navigation,  &c.job_spies,     &c.job_research};
  for (int i = 0; i < 11; ++i) *jobs[i] = as_float(s.at(kJobsInSaveOrder[i]));
  for (int planet = 1; planet <= 8; ++planet) {
    g.planets.planet_radius[planet] = int16_t(as_integer(s.at("planet_radius").at(planet)));
    g.planets.planet_colour[planet] = int16_t(as_integer(s.at("planet_colour").at(planet)));
  }
  g.counts.population_ever = i16("population_ever");
  RescueFlags& r = g.rescue;
  float* flags[] = {&r.teveli_returned, &r.obrix_met, &r.quastrin_met, &r.lumari_joined};
  for (int i = 0; i < 4; ++i) *flags[i] = as_float(s.at(kFlags[i]));
}

// A game holding the saved values without the load box: from program start
// through the colour choice and the title menu in this process, then the
// values set straight in where "Continue Old Game" would read the slot.
StateJson reference_after(const fs::path& data, const StateJson& saved_state, const std::string& keys) {
  HeadlessGame h(data, kLoadClock);
  program_start(h.game);
  h.backend.set_script(parse_key_script(kToTheLoadBox));
  h.backend.set_stop_after_idle_asks(2);
  Scene s = Scene::RestartProgram;
  while (s != Scene::LoadGame) s = dispatch(s, h.game);
  set_saved_values(h.game, saved_state);
  h.platform.stop_sound(h.game.sounds.mus_title);
  h.platform.stop_sound(h.game.sounds.snd_intro);
  h.game.game_loaded = 1;
  h.backend.set_script(parse_key_script(keys));
  try {
    for (s = Scene::StartPlay; s != Scene::Exit;) s = dispatch(s, h.game);
  } catch (const ScriptFinished&) {
  }
  return parse_state(state_json(h.game));
}

TEST(SaveLoadRunner, TheSavedGameLoadsThroughTheTitleMenuAndPlaysOneTurn) {
  const SavedRun saved = save_a_game("load");
  ASSERT_FALSE(saved.slot.empty());
  const fs::path dir = saved.data.parent_path();

  // The load alone gives the saved values, cut as the save cut them, and
  // keeps the accent colour of this run.
  const StateJson after_load = run_to_state(dir, std::string(kToTheLoadBox) + kLoadSlot2, kLoadClock);
  EXPECT_EQ(expected_line(after_load), expected_line(saved.before_save));
  EXPECT_EQ(as_float(after_load.at("game_loaded")), 1.0f);
  EXPECT_EQ(as_integer(after_load.at("ui_colour")), 4);
  EXPECT_EQ(read_file(saved.data / "SAVE2"), saved.slot) << "a load writes nothing";

  // One turn after the load is the turn of a game holding those values.
  const StateJson after_turn = run_to_state(dir, std::string(kToTheLoadBox) + kLoadSlot2 + kWait, kLoadClock);
  const StateJson reference = reference_after(saved.data, saved.before_save, kWait);
  EXPECT_EQ(as_integer(after_turn.at("enemy_approach")), as_integer(saved.before_save.at("enemy_approach")) + 2);
  EXPECT_EQ(as_integer(after_turn.at("population_before_turn")), as_integer(saved.before_save.at("population")));
  EXPECT_EQ(as_float(after_turn.at("cursor_row")), 16.0f);
  for (const auto& [key, value] : reference.items()) EXPECT_EQ(after_turn.at(key), value) << key;
}

}  // namespace
}  // namespace fleet
