// One pass of every screen that waits for a key with nothing moving, as the
// desktop pays for it on the game thread: the screen's own drawing for the
// pass, the platform's presentation and the desktop backend's handling of the
// presented page. The game runs from program start on the headless backend's
// scripted keys to the screen; from there every pass without a key is one
// iteration. "presents" counts the pages handed to the desktop backend per
// pass (each one it compares with the last), "frames" the frames it hands
// on to the window (each one wakes the window thread to upload and draw it),
// and "core_percent" the share of one core the screen's waiting costs the
// game thread: once nothing on the page moves the platform rests up to a
// tenth of a second between asks, so a waiting screen makes ten passes a
// second. Waiting should cost the desktop under 1% of a core; the window
// test catches only a game that spins.
#include <benchmark/benchmark.h>
#include <time.h>

#include <memory>
#include <string>

#include "fleet/fleet.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/platform.hpp"
#include "platform/window/window_backend.hpp"

namespace fleet {
namespace {

// A waiting screen's passes a second once it rests between asks.
constexpr double kRestingPassesPerSecond = 10.0;

double thread_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct PassesCounted {};
struct ScreenNeverWaited {};

// Keys and clock from the script; pages go to a desktop backend without a
// window, as the game thread hands them over on the desktop.
class WaitingBackend : public HeadlessBackend {
 public:
  WaitingBackend(benchmark::State& state, Scene screen) : state_(state), screen_(screen) {
    set_stop_after_idle_asks(-1);
  }

  Scene scene = Scene::RestartProgram;
  WindowBackend desktop{std::make_unique<SilentAudio>()};
  uint64_t frames_at_start = 0;
  double cpu_at_start = 0.0;
  uint64_t presents = 0;
  bool counting = false;

  bool present(const Page& page) override {
    if (counting) ++presents;
    return desktop.present(page);
  }

  void idle(KeyQueue& keys) override {
    HeadlessBackend::idle(keys);
    if (!script_used_up()) return;
    // The road in may wait once more after its last key (the intro crawl).
    if (scene != screen_) {
      if (++passes_elsewhere_ > kPassesElsewhere) throw ScreenNeverWaited{};
      return;
    }
    if (!counting) {
      counting = true;
      frames_at_start = desktop.frame_serial();
      cpu_at_start = thread_cpu_seconds();
    }
    if (!state_.KeepRunning()) throw PassesCounted{};
  }

 private:
  static constexpr int kPassesElsewhere = 100;
  benchmark::State& state_;
  Scene screen_;
  int passes_elsewhere_ = 0;
};

void BM_WaitingPass(benchmark::State& state, Scene screen, const std::string& keys) {
  WaitingBackend backend(state, screen);
  backend.set_script(parse_key_script(keys));
  Platform platform(backend, FLEET_DATA_DIR);
  Game game(platform);
  try {
    program_start(game);
    Scene s = Scene::RestartProgram;
    while (s != Scene::Exit) {
      backend.scene = s;
      s = dispatch(s, game);
    }
    state.SkipWithError("the program ended before the screen waited");
  } catch (const PassesCounted&) {
    const double frames = double(backend.desktop.frame_serial() - backend.frames_at_start);
    const double passes = double(state.iterations());
    state.counters["presents"] = benchmark::Counter(double(backend.presents) / passes);
    state.counters["frames"] = benchmark::Counter(frames / passes);
    // The processor time of a pass times the passes in a second, in percent.
    const double seconds_a_pass = (thread_cpu_seconds() - backend.cpu_at_start) / passes;
    state.counters["core_percent"] = benchmark::Counter(seconds_a_pass * kRestingPassesPerSecond * 100.0);
  } catch (const ScreenNeverWaited&) {
    state.SkipWithError("the keys do not lead to the screen");
  } catch (const ProgramEnded&) {
    state.SkipWithError("the program ended before the screen waited");
  }
}

// From program start into a new game with the default choices, as the
// end-to-end scripts go: colour 3, "Start New Game", an empty name, the
// intro crawl's waits passed without a key and its closing prompt answered.
std::string in_play(const std::string& keys) {
  std::string road = "space down enter enter";
  for (int step = 1; step <= 14; ++step) road += " wait:0";
  return road + " enter wait:0 " + keys;
}

// The command menu's rows below "Assign Crew", two text rows apart.
std::string command(int downs) {
  std::string keys;
  for (int i = 0; i < downs; ++i) keys += "down ";
  return keys + "enter";
}

BENCHMARK_CAPTURE(BM_WaitingPass, colour_choice, Scene::ChooseColour, "")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WaitingPass, title, Scene::Title, "space")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WaitingPass, instructions, Scene::Instructions, "space down down enter")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WaitingPass, load_box, Scene::LoadGame, "space enter")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WaitingPass, command_menu, Scene::MainLoop, in_play(""))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WaitingPass, roster, Scene::Roster, in_play(command(0)))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WaitingPass, harvest, Scene::Harvest, in_play(command(1)))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WaitingPass, attack_screen, Scene::AttackScreen, in_play(command(2)))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WaitingPass, jump_menu, Scene::JumpMenu, in_play(command(5)))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WaitingPass, save_box, Scene::SaveAndQuit, in_play(command(7)))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fleet
