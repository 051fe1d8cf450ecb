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
using testing::JsonReader;
using testing::JsonValue;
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

JsonValue run_to_state(const fs::path& dir, const std::string& keys, double clock = kSaveClock) {
  const RunnerRun run =
      run_runner(dir, "--clock " + std::to_string(clock) + " --data " + quoted((dir / "data").string()) +
                          " --keys " + quoted(keys) + " --state " + quoted((dir / "state.json").string()) +
                          " --text " + quoted((dir / "text.txt").string()));
  EXPECT_EQ(run.exit_code, 0) << read_file(run.file("stderr"));
  return JsonReader::parse(read_file(dir / "state.json"));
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
std::string expected_line(const JsonValue& s) {
  std::vector<std::string> fields;
  for (const char* key : {"gate", "enemy_approach"}) fields.push_back(std::to_string(s[key].as_integer()));
  fields.push_back("\"" + s["captain_name"].text + "\"");
  for (const char* key : {"population", "cruisers"}) fields.push_back(std::to_string(s[key].as_integer()));
  for (const char* key : kStats) fields.push_back(whole(std::trunc(double(s[key].as_float()))));
  fields.push_back(whole(std::trunc(double(s["cruiser_progress"].as_float()))));
  for (const char* key : kJobsInSaveOrder) fields.push_back(whole(s[key].as_float()));
  for (int planet = 1; planet <= 8; ++planet) {
    fields.push_back(std::to_string(s["planet_radius"].items.at(planet).as_integer()));
    fields.push_back(std::to_string(s["planet_colour"].items.at(planet).as_integer()));
  }
  fields.push_back(std::to_string(s["population_ever"].as_integer()));
  for (const char* key : kFlags) fields.push_back(whole(s[key].as_float()));
  std::string line;
  for (const std::string& field : fields) line += (line.empty() ? "" : ",") + field;
  return line + "\r\n";
}

// The game of the first run just before "Save & Quit", and the slot file
// the second run wrote.
struct SavedRun {
  JsonValue before_save;
  JsonValue after_save;
  fs::path data;
  std::string slot;
};

SavedRun save_a_game(const std::string& name) {
  SavedRun saved;
  const fs::path played = fresh_dir(name + "_played");
  data_copy(played);
  saved.before_save = run_to_state(played, played_keys());
  const fs::path dir = fresh_dir(name + "_saved");
  saved.data = data_copy(dir);
  saved.after_save = run_to_state(dir, played_keys() + kSaveIntoSlot2);
  saved.slot = read_file(saved.data / "SAVE2");
  fs::remove_all(played);
  return saved;
}

TEST(SaveLoadRunner, SaveAndQuitWritesTheRunsGameIntoSlot2) {
  const SavedRun saved = save_a_game("save");
  const JsonValue& before = saved.before_save;
  ASSERT_EQ(before["gate"].as_integer(), 2) << "the jump was made";
  ASSERT_EQ(before["enemy_approach"].as_integer(), 6) << "two turns after the jump";

  EXPECT_EQ(saved.slot, expected_line(before));
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(saved.data))
    if (!entry.is_symlink()) written.push_back(entry.path().filename().string());
  EXPECT_EQ(written, std::vector<std::string>{"SAVE2"});

  // The truncation stands in the game itself; everything else is as it was.
  for (const char* key : kStats)
    EXPECT_EQ(saved.after_save[key].as_float(), std::trunc(before[key].as_float())) << key;
  for (const char* key : kJobsInSaveOrder)
    EXPECT_EQ(saved.after_save[key].as_float(), before[key].as_float()) << key;
  const std::vector<std::string> text = lines_of(read_file(saved.data.parent_path() / "text.txt"));
  ASSERT_EQ(text.size(), 30u);
  EXPECT_TRUE(text[29].starts_with("Press any key to continue")) << text[29];
  fs::remove_all(saved.data.parent_path());
}

// The saved values of state `s` set straight into a game, cut as a save
// cuts them: what a load of that save must give.
void set_saved_values(Game& g, const JsonValue& s) {
  auto cut = [&s](const char* key) { return float(std::trunc(double(s[key].as_float()))); };
  auto i16 = [&s](const char* key) { return int16_t(s[key].as_integer()); };
  g.voyage.gate = i16("gate");
  g.voyage.enemy_approach = i16("enemy_approach");
  g.voyage.captain_name = s["captain_name"].text;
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
  for (int i = 0; i < 11; ++i) *jobs[i] = s[kJobsInSaveOrder[i]].as_float();
  for (int planet = 1; planet <= 8; ++planet) {
    g.planets.planet_radius[planet] = int16_t(s["planet_radius"].items.at(planet).as_integer());
    g.planets.planet_colour[planet] = int16_t(s["planet_colour"].items.at(planet).as_integer());
  }
  g.counts.population_ever = i16("population_ever");
  RescueFlags& r = g.rescue;
  float* flags[] = {&r.teveli_returned, &r.obrix_met, &r.quastrin_met, &r.lumari_joined};
  for (int i = 0; i < 4; ++i) *flags[i] = s[kFlags[i]].as_float();
}

// A game holding the saved values without the load box: from program start
// through the colour choice and the title menu in this process, then the
// values set straight in where "Continue Old Game" would read the slot.
JsonValue reference_after(const fs::path& data, const JsonValue& saved_state, const std::string& keys) {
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
  return JsonReader::parse(state_json(h.game));
}

TEST(SaveLoadRunner, TheSavedGameLoadsThroughTheTitleMenuAndPlaysOneTurn) {
  const SavedRun saved = save_a_game("load");
  ASSERT_FALSE(saved.slot.empty());
  const fs::path dir = saved.data.parent_path();

  // The load alone gives the saved values, cut as the save cut them, and
  // keeps the accent colour of this run.
  const JsonValue after_load = run_to_state(dir, std::string(kToTheLoadBox) + kLoadSlot2, kLoadClock);
  EXPECT_EQ(expected_line(after_load), expected_line(saved.before_save));
  EXPECT_EQ(after_load["game_loaded"].as_float(), 1.0f);
  EXPECT_EQ(after_load["ui_colour"].as_integer(), 4);
  EXPECT_EQ(read_file(saved.data / "SAVE2"), saved.slot) << "a load writes nothing";

  // One turn after the load is the turn of a game holding those values.
  const JsonValue after_turn = run_to_state(dir, std::string(kToTheLoadBox) + kLoadSlot2 + kWait, kLoadClock);
  const JsonValue reference = reference_after(saved.data, saved.before_save, kWait);
  EXPECT_EQ(after_turn["enemy_approach"].as_integer(), saved.before_save["enemy_approach"].as_integer() + 2);
  EXPECT_EQ(after_turn["population_before_turn"].as_integer(), saved.before_save["population"].as_integer());
  EXPECT_EQ(after_turn["cursor_row"].as_float(), 16.0f);
  for (const auto& [key, value] : reference.members) {
    EXPECT_EQ(after_turn[key].text, value.text) << key;
    ASSERT_EQ(after_turn[key].items.size(), value.items.size()) << key;
    for (size_t i = 0; i < value.items.size(); ++i)
      EXPECT_EQ(after_turn[key].items[i].text, value.items[i].text) << key << "[" << i << "]";
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace fleet
