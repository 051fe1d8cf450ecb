// libFuzzer target: the save-slot reader, and the game played from what it
// accepts. Any bytes either give a whole, valid record or are refused; an
// accepted record writes a line that reads back as the same record, and the
// game loads it through the load box and plays a few hundred random keys
// from it without a single error box.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "fleet/game.hpp"
#include "fleet/scene.hpp"
#include "front/save_file.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/key_queue.hpp"
#include "platform/platform.hpp"

using namespace fleet;

namespace {

namespace fs = std::filesystem;

constexpr int kPlayedKeys = 300;

void check(bool condition) {
  if (!condition) std::abort();
}

bool within(double value, double lo, double hi, double step = 1) {
  return value >= lo && value <= hi && std::fmod(value - lo, step) == 0;
}

// The values a game holds when it saves, stated again here so that a check
// that skipped a field would show.
void check_ranges(const SaveRecord& r) {
  check(within(r.gate, 1, 103));
  check(within(r.enemy_approach, 0, 21));
  check(within(r.population, -2000, 7937));
  check(within(r.cruisers, 0, 90));
  for (const float stat : {r.stats.food, r.stats.water, r.stats.fuel, r.stats.minerals})
    check(within(stat, 0, 140));
  for (const float stat : {r.stats.fleet_condition, r.stats.morale, r.stats.biohealth, r.stats.skills,
                           r.stats.law_order, r.stats.science})
    check(within(stat, 0, 100));
  check(within(r.cruiser_progress, 0, 99));
  const CrewRoster& c = r.crew;
  for (const float job :
       {c.job_hydroponics, c.job_recycling, c.job_fleet_repair, c.job_medicine, c.job_training,
        c.job_policing, c.job_entertainer, c.job_navigation, c.job_spies, c.job_research})
    check(within(job, 0, 990, 10));
  check(within(c.job_cruiser_build, 0, 500, 10));
  for (int i = 0; i < kSavedPlanets; ++i) {
    check(within(r.planet_radius[i], 2, 13));
    check(within(r.planet_colour[i], 1, 15));
  }
  check(within(r.population_ever, 6001, 7937));
  for (const float flag :
       {r.rescue.teveli_returned, r.rescue.obrix_met, r.rescue.quastrin_met, r.rescue.lumari_joined})
    check(flag == 0.0f || flag == 1.0f);
  check(r.captain_name.size() <= kCaptainNameMaxLength);
  check(r.captain_name.find('"') == std::string::npos);
}

// A data folder of the fuzzer's own: the game's files linked in, the slots
// real files, so that what the game saves stays out of the repository.
const fs::path& play_folder() {
  static const fs::path dir = [] {
    const fs::path made = fs::temp_directory_path() / ("fleet_fuzz_slot_" + std::to_string(getpid()));
    fs::remove_all(made);
    fs::create_directories(made);
    for (const auto& entry : fs::directory_iterator(FLEET_DATA_DIR)) {
      const std::string file = entry.path().filename().string();
      if (!file.starts_with("SAVE") && !file.ends_with(".tmp")) fs::create_symlink(entry.path(), made / file);
    }
    std::atexit(
        [] { fs::remove_all(fs::temp_directory_path() / ("fleet_fuzz_slot_" + std::to_string(getpid()))); });
    return made;
  }();
  return dir;
}

// Keys weighted as the soak weighs them, so that play goes into every
// screen; Esc, which ends the program almost everywhere, is left out.
std::string random_key(std::mt19937& engine) {
  static const std::vector<std::pair<int, std::string>> kKeys = {
      {14, kKeyUp}, {18, kKeyDown}, {6, kKeyLeft}, {8, kKeyRight}, {16, kKeyEnter}, {12, kKeySpace},
      {3, "y"},     {2, "n"},       {2, "r"},      {1, "a"},       {1, "b"},        {1, "c"},
      {1, "d"},     {1, "1"},       {1, "5"},      {1, "0"},       {1, "-"},        {1, kKeyBackspace},
  };
  int total = 0;
  for (const auto& [weight, key] : kKeys) total += weight;
  int pick = std::uniform_int_distribution<int>(0, total - 1)(engine);
  for (const auto& [weight, key] : kKeys) {
    if (pick < weight) return key;
    pick -= weight;
  }
  return kKeyEnter;
}

// From program start: Space takes the accent colour, Enter "Continue Old
// Game", Enter slot 1; then random keys drawn from the slot's own bytes.
void play(std::string_view bytes) {
  const fs::path& folder = play_folder();
  for (const char* slot : {"SAVE1", "SAVE2", "SAVE3"}) fs::remove(folder / slot);
  std::ofstream(folder / "SAVE1", std::ios::binary) << bytes;

  const auto seed = static_cast<uint32_t>(std::hash<std::string_view>{}(bytes));
  std::mt19937 engine(seed);
  std::vector<ScriptToken> script = {{ScriptToken::Kind::Key, kKeySpace, 0.0},
                                     {ScriptToken::Kind::Key, kKeyEnter, 0.0},
                                     {ScriptToken::Kind::Key, kKeyEnter, 0.0}};
  for (int i = 0; i < kPlayedKeys; ++i) script.push_back({ScriptToken::Kind::Key, random_key(engine), 0.0});

  HeadlessBackend backend(36000.0 + seed % 50000);
  backend.set_script(std::move(script));
  Platform platform(backend, folder);
  Game game(platform);
  try {
    run_game(game);
  } catch (const ScriptFinished&) {
  }
  if (bytes.size() <= kSlotMaxBytes) check(game.game_loaded == 1.0f);
  for (const ErrorBoxShown& box : backend.error_boxes())
    std::fprintf(stderr, "error box #%d: %s %s\n", box.code, box.title.c_str(), box.text.c_str());
  check(backend.error_boxes().empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const SlotReading reading = read_save_slot(bytes);
  if (!reading.record) {
    check(reading.problem == SlotProblem::Damaged || size == 0);
    return 0;
  }
  const SaveRecord& r = *reading.record;
  check_ranges(r);

  // Written again, the record reads back whole; a second round changes
  // nothing more (the first may round a single to seven digits).
  const std::string line = format_save_line(r) + "\r\n";
  const SlotReading again = read_save_slot(line);
  check(again.record.has_value());
  check(format_save_line(*again.record) + "\r\n" == line);

  play(bytes);
  return 0;
}
