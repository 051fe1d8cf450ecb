// The soak: plays the whole game headless from program start with random
// keys, for as long as asked, and checks after every key that nothing has
// gone wrong: no error box, the stack as flat as the trampoline keeps it,
// resident memory flat after warm-up, and every value that the panel refresh
// keeps in range inside that range whenever the command menu asks for a key.
// After every program run, every slot the game saved must pass the load
// check.
//
// A program end ("Save & Quit", the credits' answer, a lost game's prompt)
// starts the program again on the same copy of the data folder, so saved
// games are loaded again later. Esc is never pressed.
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fleet/fleet.hpp"
#include "fleet/game.hpp"
#include "fleet/scene.hpp"
#include "front/save_file.hpp"
#include "platform/data_folder.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/platform.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: fleet-soak [--seed N] [--keys N] [--data DIR] [--warm-up N] [--max-growth-mb N]\n"
    "\n"
    "Plays the game from program start with N random keys (default 100000) drawn\n"
    "from a generator seeded with --seed (default 1), on a fresh copy of the data\n"
    "folder (default: \"data\" beside this program). Prints keys per second, the\n"
    "screens reached and resident memory; on a failure prints the seed and the\n"
    "key count so the run can be replayed, and exits 1.\n";

struct Options {
  uint64_t seed = 1;
  uint64_t keys = 100000;
  uint64_t warm_up = 0;  // 0: a fifth of the keys
  double max_growth_mb = 64.0;
  fs::path data;
};

struct SoakFailure {
  std::string what;
};

long resident_kb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Keys weighted so that every screen is reached: the menus move and choose
// most, typed answers get letters, digits and the answers the screens test
// for ("y", "n", "r" and the transmission games' letters). Esc, which ends
// the program almost everywhere, is pressed only in the load box.
class KeyChooser {
 public:
  explicit KeyChooser(uint64_t seed) : engine_(seed) {}

  std::string next(fleet::Scene scene) {
    // The load box has no way out but a slot that loads or Esc, which there
    // only goes back to the title; with no saved game yet it would hold the
    // soak for ever.
    if (scene == fleet::Scene::LoadGame && std::uniform_int_distribution<int>(0, 19)(engine_) == 0)
      return fleet::kKeyEsc;
    static const std::vector<std::pair<int, std::string>> kKeys = {
        {14, fleet::kKeyUp},
        {18, fleet::kKeyDown},
        {6, fleet::kKeyLeft},
        {8, fleet::kKeyRight},
        {16, fleet::kKeyEnter},
        {12, fleet::kKeySpace},
        {3, "y"},
        {2, "n"},
        {2, "r"},
        {1, "a"},
        {1, "b"},
        {1, "c"},
        {1, "d"},
        {1, "1"},
        {1, "5"},
        {1, "9"},
        {1, "0"},
        {1, "-"},
        {1, "Q"},
        {1, ","},
        {1, "\""},
        {1, fleet::kKeyBackspace},
        {1, "\t"},
    };
    static const int total = [] {
      int sum = 0;
      for (const auto& [weight, key] : kKeys) sum += weight;
      return sum;
    }();
    int pick = std::uniform_int_distribution<int>(0, total - 1)(engine_);
    for (const auto& [weight, key] : kKeys) {
      if (pick < weight) return key;
      pick -= weight;
    }
    return fleet::kKeyEnter;
  }

 private:
  std::mt19937_64 engine_;
};

// A game that stops asking for keys (a loop that never ends) would hang the
// soak; the watchdog ends it with the seed instead.
std::atomic<int64_t> last_key_ms{0};
int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
// A hang ends the process where it stands, so the run's copy of the data
// folder stays: the message says where.
void start_watchdog(uint64_t seed, int seconds, const std::string& data) {
  std::thread([seed, seconds, data] {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      if (now_ms() - last_key_ms.load() > seconds * 1000LL) {
        std::fprintf(stderr,
                     "fleet-soak: FAILED: no key asked for in %d s (seed %" PRIu64
                     "); its data folder is left in %s\n",
                     seconds, seed, data.c_str());
        std::_Exit(1);
      }
    }
  }).detach();
}

class SoakBackend : public fleet::HeadlessBackend {
 public:
  SoakBackend(const Options& options, const fleet::Scene& scene, const char* const& stack_base)
      : HeadlessBackend(36000.0),
        options_(options),
        chooser_(options.seed),
        scene_(scene),
        stack_base_(stack_base) {
    set_stop_after_idle_asks(-1);
  }

  void watch(fleet::Game* game) { game_ = game; }
  uint64_t keys_sent() const { return keys_sent_; }
  long resident_after_warm_up_kb() const { return warm_kb_; }
  size_t deepest_stack() const { return deepest_; }
  const std::map<std::string, uint64_t>& menu_keys() const { return menu_keys_; }

  void key_wanted(fleet::KeyQueue& keys) override {
    if (keys.empty()) {
      last_key_ms = now_ms();
      check();
      if (keys_sent_ >= options_.keys) throw fleet::ScriptFinished{};
      append_script({{fleet::ScriptToken::Kind::Key, chooser_.next(scene_), 0.0}});
      ++keys_sent_;
      ++menu_keys_[fleet::scene_name(scene_)];
      // The sound log only grows; the soak reads none of it.
      sounds().clear_log();
    }
    HeadlessBackend::key_wanted(keys);
  }

 private:
  void check() {
    if (!error_boxes().empty()) {
      const auto& box = error_boxes().back();
      throw SoakFailure{"an error box was shown: " + box.title + " " + box.text};
    }
    const char here = 0;
    const size_t depth = size_t(stack_base_ - &here);
    if (depth > deepest_) deepest_ = depth;
    // The trampoline keeps every screen one call below it; a screen that
    // called the next one would sink by kilobytes a battle.
    if (depth > 512 * 1024) throw SoakFailure{"the stack has grown to " + std::to_string(depth) + " bytes"};

    if (keys_sent_ == warm_up()) warm_kb_ = resident_kb();
    if (scene_ == fleet::Scene::MainLoop && game_ != nullptr) check_ranges(*game_);
  }

  uint64_t warm_up() const { return options_.warm_up ? options_.warm_up : options_.keys / 5; }

  static void in_range(const char* name, double value, double low, double high) {
    if (!(value >= low && value <= high)) {
      std::ostringstream out;
      out << name << " = " << value << " outside " << low << ".." << high;
      throw SoakFailure{out.str()};
    }
  }

  // Whenever the command menu waits for a key, the panel refresh has had
  // the last word on every value it clamps.
  static void check_ranges(const fleet::Game& g) {
    const fleet::FleetStats& s = g.stats;
    for (auto [name, v] :
         {std::pair{"food", s.food}, {"water", s.water}, {"fuel", s.fuel}, {"minerals", s.minerals}})
      in_range(name, v, 0, 140);
    for (auto [name, v] : {std::pair{"fleet_condition", s.fleet_condition},
                           {"morale", s.morale},
                           {"biohealth", s.biohealth},
                           {"skills", s.skills},
                           {"law_order", s.law_order},
                           {"science", s.science}})
      in_range(name, v, 0, 100);
    const fleet::CrewRoster& c = g.crew;
    for (auto [name, v] : {std::pair{"job_hydroponics", c.job_hydroponics},
                           {"job_recycling", c.job_recycling},
                           {"job_fleet_repair", c.job_fleet_repair},
                           {"job_medicine", c.job_medicine},
                           {"job_training", c.job_training},
                           {"job_policing", c.job_policing},
                           {"job_entertainer", c.job_entertainer},
                           {"job_navigation", c.job_navigation},
                           {"job_spies", c.job_spies},
                           {"job_research", c.job_research}})
      in_range(name, v, 0, 990);
    in_range("job_cruiser_build", c.job_cruiser_build, 0, 500);
    in_range("cruisers", g.counts.cruisers, 0, 90);
    in_range("cruiser_progress", g.counts.cruiser_progress, 0, 1e9);
    in_range("enemy_approach", g.voyage.enemy_approach, -32768, 21);
  }

  const Options& options_;
  KeyChooser chooser_;
  const fleet::Scene& scene_;
  const char* const& stack_base_;
  fleet::Game* game_ = nullptr;
  uint64_t keys_sent_ = 0;
  long warm_kb_ = 0;
  size_t deepest_ = 0;
  std::map<std::string, uint64_t> menu_keys_;
};

Options parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--help" || flag == "-h") {
      std::cout << kUsage;
      std::exit(0);
    }
    if (i + 1 >= argc) throw std::invalid_argument(flag + " needs a value");
    const std::string value = argv[++i];
    if (flag == "--seed")
      options.seed = std::stoull(value);
    else if (flag == "--keys")
      options.keys = std::stoull(value);
    else if (flag == "--warm-up")
      options.warm_up = std::stoull(value);
    else if (flag == "--max-growth-mb")
      options.max_growth_mb = std::stod(value);
    else if (flag == "--data")
      options.data = value;
    else
      throw std::invalid_argument("unknown option " + flag);
  }
  if (options.data.empty()) options.data = fleet::data_folder_beside_executable();
  return options;
}

// Every slot the game wrote must pass the load check: the check accepts
// exactly the values a game can hold when it saves.
void check_slots(const fs::path& data) {
  for (int n = 1; n <= 3; ++n) {
    const fs::path slot = data / ("SAVE" + std::to_string(n));
    if (!fs::exists(slot)) continue;
    std::ifstream in(slot, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!fleet::read_save_slot(bytes).record)
      throw SoakFailure{"the load check refuses a slot the game saved: " + bytes};
  }
}

// A copy of the data folder for this run alone, so saves go there and not
// into the repository; mkdtemp keeps two soaks at once apart.
fs::path copy_data(const fs::path& from, uint64_t seed) {
  std::string pattern =
      (fs::temp_directory_path() / ("fleet_soak_" + std::to_string(seed) + "_XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::fprintf(stderr, "fleet-soak: cannot make a folder %s: %s\n", pattern.c_str(), std::strerror(errno));
    std::exit(1);
  }
  const fs::path to = pattern;
  for (const auto& entry : fs::directory_iterator(from)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("SAVE", 0) == 0) continue;  // start with empty slots
    fs::copy(entry.path(), to / name, fs::copy_options::recursive);
  }
  return to;
}

int soak(const Options& options) {
  const fs::path data = copy_data(options.data, options.seed);
  fleet::Scene scene = fleet::Scene::RestartProgram;
  const char* stack_base = nullptr;
  SoakBackend backend(options, scene, stack_base);
  std::map<std::string, uint64_t> entered;
  uint64_t programs = 0;
  const long start_kb = resident_kb();
  last_key_ms = now_ms();
  start_watchdog(options.seed, kSanitized ? 300 : 60, data.string());
  const auto start = std::chrono::steady_clock::now();
  int status = 0;

  try {
    for (;;) {
      // One program run, as the desktop program would make it.
      fleet::Platform platform(backend, data);
      fleet::Game game(platform);
      backend.watch(&game);
      ++programs;
      const char base = 0;
      stack_base = &base;
      try {
        fleet::program_start(game);
        scene = fleet::Scene::RestartProgram;
        while (scene != fleet::Scene::Exit) {
          ++entered[fleet::scene_name(scene)];
          scene = fleet::dispatch(scene, game);
        }
      } catch (const fleet::ProgramEnded&) {
      }
      backend.watch(nullptr);
      check_slots(data);
    }
  } catch (const fleet::ScriptFinished&) {
  } catch (const SoakFailure& failure) {
    std::fprintf(stderr, "fleet-soak: FAILED after %" PRIu64 " keys in %s: %s\n", backend.keys_sent(),
                 fleet::scene_name(scene), failure.what.c_str());
    std::fprintf(stderr, "fleet-soak: replay with --seed %" PRIu64 " --keys %" PRIu64 "\n", options.seed,
                 backend.keys_sent());
    status = 1;
  }

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long end_kb = resident_kb();
  std::printf("fleet-soak: seed %" PRIu64 ", %" PRIu64 " keys in %.1f s (%.0f keys/s), %" PRIu64
              " program runs\n",
              options.seed, backend.keys_sent(), seconds, double(backend.keys_sent()) / seconds, programs);
  std::printf("fleet-soak: screens entered:");
  for (const auto& [name, count] : entered) std::printf(" %s %" PRIu64, name.c_str(), count);
  std::printf("\nfleet-soak: keys taken by screen:");
  for (const auto& [name, count] : backend.menu_keys()) std::printf(" %s %" PRIu64, name.c_str(), count);
  std::printf(
      "\nfleet-soak: resident memory %ld kB at start, %ld kB after warm-up, %ld kB at the end; deepest stack "
      "%zu bytes\n",
      start_kb, backend.resident_after_warm_up_kb(), end_kb, backend.deepest_stack());

  const double growth_mb = double(end_kb - backend.resident_after_warm_up_kb()) / 1024.0;
  if (status == 0 && backend.resident_after_warm_up_kb() > 0 && growth_mb > options.max_growth_mb) {
    // Under AddressSanitizer freed memory sits in quarantine for a while, so
    // the figure there is printed but not judged.
    if (!kSanitized) {
      std::fprintf(stderr,
                   "fleet-soak: FAILED: resident memory grew by %.1f MB after warm-up (seed %" PRIu64 ")\n",
                   growth_mb, options.seed);
      status = 1;
    }
  }
  fs::remove_all(data);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  try {
    options = parse_options(argc, argv);
  } catch (const std::exception& bad) {
    std::cerr << "fleet-soak: " << bad.what() << "\n\n" << kUsage;
    return 2;
  }
  return soak(options);
}
