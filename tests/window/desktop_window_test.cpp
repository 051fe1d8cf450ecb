// The desktop window under a private Xvfb: what it shows, the keys it passes
// on, full screen, closing it, and the real game program against the
// headless backend's rendering of the same moment.
#include <gtest/gtest.h>
#include <lodepng.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "fleet/fleet.hpp"
#include "front/front.hpp"
#include "platform/page.hpp"
#include "platform/temporary_file.hpp"
#include "platform/window/frame.hpp"
#include "platform/window/window_backend.hpp"
#include "scratch_folder.hpp"
#include "x_session.hpp"

namespace fleet {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The screen is wider than the page: full screen shows the page at its own
// size between black bars, so every pixel can be checked exactly.
constexpr int kScreenW = 800;
constexpr int kScreenH = 480;

template <class Pred>
bool eventually(Pred pred, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (pred()) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(50ms);
  }
}

std::vector<uint32_t> frame_of(const Page& page) {
  std::vector<uint32_t> rgb(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) rgb[std::size_t(y * 640 + x)] = page.rgb(x, y);
  return rgb;
}

Page pattern_page() {
  Page page = Page::sixteen_colour();
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      // Bands of every colour, and single-pixel detail that any scaling or
      // offset would blur.
      uint8_t i = uint8_t((x / 40 + y / 30) % 16);
      if (y >= 200 && y < 260 && x >= 300 && x < 340) i = uint8_t((x + y) % 2 ? 15 : 0);
      page.index[std::size_t(y * 640 + x)] = i;
    }
  page.palette[5] = 0xFFA200;
  page.palette[9] = 0x123456;
  ++page.version;
  return page;
}

Page gradient_page() {
  Page page = Page::picture(640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      page.argb[std::size_t(y * 640 + x)] = 0xFF000000u | uint32_t(x * 255 / 639) << 16 |
                                            uint32_t(y * 255 / 479) << 8 | uint32_t((x ^ y) & 255);
  ++page.version;
  return page;
}

// Keeps what the screen showed when a comparison failed, and says where.
std::string keep_failed_shot(const xtest::Screenshot& shot, const std::string& what) {
  const fs::path path =
      fs::temp_directory_path() / ("fleet-window-" + std::to_string(getpid()) + "-" + what + ".png");
  xtest::save_png(shot, path.string());
  return " (the screen is in " + path.string() + ")";
}

// How many pixels of the window's picture differ from `expected`, when the
// window shows the page at its own size (else every pixel counts). The bars
// beside the page must be black.
int window_mismatches(xtest::XConnection& xc, unsigned long window, const std::vector<uint32_t>& expected,
                      xtest::Screenshot& shot) {
  shot = xc.screenshot();
  const auto g = xc.geometry(window);
  if (!g) return 640 * 480;
  const Viewport v = letterbox(g->width, g->height);
  if (v.width != 640 || v.height != 480) return 640 * 480;
  const int left = g->x + v.x;
  const int top = g->y + (g->height - v.y - v.height);
  auto black = [&](int x, int y) {
    return x < 0 || y < 0 || x >= shot.width || y >= shot.height || shot.at(x, y) == 0;
  };
  for (int y = top; y < top + 480; y += 7)
    for (int x = g->x; x < left; ++x)
      if (!black(x, y) || !black(left + 640 + (x - g->x), y)) return 640 * 480;
  return xtest::mismatches(shot, left, top, expected);
}

class ScopedDisplay {
 public:
  explicit ScopedDisplay(const std::string& display) {
    if (const char* d = std::getenv("DISPLAY")) old_ = d;
    setenv("DISPLAY", display.c_str(), 1);
  }
  ~ScopedDisplay() {
    if (old_)
      setenv("DISPLAY", old_->c_str(), 1);
    else
      unsetenv("DISPLAY");
  }

 private:
  std::optional<std::string> old_;
};

using xtest::have_tools;

// The window backend alone, with a stand-in game that shows known pages and
// records the keys it gets. Returns the problems found, one per line. Runs
// the window once: OpenGL does not promise a second window system set-up in
// one process, so each scenario runs in a fresh process of its own.
enum class Ending { CloseTheWindow, GameReturns, CloseWhileTheGameIsBusy };

std::string window_scenario(Ending ending, int& exit_code) {
  std::string problems;
  auto fail = [&](const std::string& what) { problems += what + "\n"; };
  xtest::Xvfb x(kScreenW, kScreenH);
  if (!x.ok()) return x.error() + "\n";
  ScopedDisplay scoped(x.display());
  setenv("ALSOFT_DRIVERS", "null", 0);

  std::mutex mutex;
  std::vector<KeyCode> received;
  std::atomic<bool> ended_by_close{false};
  std::atomic<bool> busy{false};
  const Page pattern = pattern_page();
  const Page gradient = gradient_page();

  auto game = [&](Backend& backend) -> int {
    backend.request_full_screen();
    KeyQueue keys;
    const Page* shown = &pattern;
    try {
      for (;;) {
        backend.present(*shown);
        backend.key_wanted(keys);
        KeyCode k;
        if (!keys.pop(k)) {
          backend.idle(keys);
          continue;
        }
        if (k.character == 'p') shown = &gradient;
        if (k.character == 'q') return 7;
        if (k.character == 'b') {
          // A long step that never calls the backend, as a slow decode would
          // be: the game cannot notice the window closing until it ends.
          busy = true;
          const auto until = Clock::now() + 20s;
          while (Clock::now() < until) std::this_thread::sleep_for(10ms);
          return 9;
        }
        std::lock_guard lock(mutex);
        received.push_back(k);
      }
    } catch (const ProgramEnded&) {
      ended_by_close = true;
      throw;
    }
  };
  auto received_count = [&] {
    std::lock_guard lock(mutex);
    return received.size();
  };

  std::thread driver([&] {
    xtest::XConnection xc(x.display());
    const unsigned long window = xtest::find_window(x.display(), "The Last Fleet", 30);
    if (!window) return fail("no window appeared");
    const std::string d = x.display();
    if (ending == Ending::GameReturns) {
      xtest::run(d, {"xdotool", "key", "q"});
      return;
    }
    if (ending == Ending::CloseWhileTheGameIsBusy) {
      xtest::run(d, {"xdotool", "key", "b"});
      if (!eventually([&] { return busy.load(); }, 10)) return fail("the game never got busy");
      // The program must end here, long before the game's step does.
      xc.close_window(window);
      return;
    }

    // Full screen as asked: the page at its size between black bars.
    int bad = 0;
    xtest::Screenshot shot;
    if (!eventually(
            [&] {
              const auto g = xc.geometry(window);
              bad = window_mismatches(xc, window, frame_of(pattern), shot);
              return bad == 0 && g && g->width == kScreenW;
            },
            20))
      fail("the 16-colour page is not shown 1:1 between black bars: " + std::to_string(bad) +
           " pixels differ" + keep_failed_shot(shot, "pattern"));

    // Keys as the game reads them.
    xtest::run(d, {"xdotool", "key", "--delay", "30", "a", "Z", "9", "space", "comma", "Return", "Escape",
                   "BackSpace", "Tab", "Up", "Down", "Left", "Right"});
    const std::vector<KeyCode> want = {{'a', 0}, {'Z', 0}, {'9', 0}, {' ', 0}, {',', 0}, {13, 0}, {27, 0},
                                       {8, 0},   {9, 0},   {0, 72},  {0, 80},  {0, 75},  {0, 77}};
    if (!eventually([&] { return received_count() >= want.size(); }, 10)) fail("keys did not all arrive");
    {
      std::lock_guard lock(mutex);
      if (received.size() != want.size()) fail("got " + std::to_string(received.size()) + " keys");
      for (std::size_t i = 0; i < std::min(received.size(), want.size()); ++i)
        if (received[i].character != want[i].character || received[i].scan != want[i].scan)
          fail("key " + std::to_string(i) + " arrived as " + std::to_string(received[i].character) + "/" +
               std::to_string(received[i].scan));
    }

    // Alt+Enter switches to a window of the page's size and back, and never
    // reaches the game.
    xtest::run(d, {"xdotool", "key", "alt+Return"});
    if (!eventually(
            [&] {
              auto g = xc.geometry(window);
              return g && g->width == 640 && g->height == 480;
            },
            10))
      fail("Alt+Enter did not leave full screen");
    std::this_thread::sleep_for(300ms);
    xtest::run(d, {"xdotool", "key", "alt+Return"});
    if (!eventually(
            [&] {
              auto g = xc.geometry(window);
              return g && g->width == kScreenW && g->height == kScreenH;
            },
            10))
      fail("Alt+Enter did not return to full screen");
    std::this_thread::sleep_for(300ms);
    if (received_count() != want.size()) fail("Alt+Enter reached the game");

    // A picture page.
    xtest::run(d, {"xdotool", "key", "p"});
    if (!eventually(
            [&] {
              bad = window_mismatches(xc, window, frame_of(gradient), shot);
              return bad == 0;
            },
            20))
      fail("the picture page is not shown: " + std::to_string(bad) + " pixels differ" +
           keep_failed_shot(shot, "picture"));

    // Closing the window ends the game at its next call.
    xc.close_window(window);
  });

  char name[] = "test_window";
  char* argv[] = {name, nullptr};
  exit_code = run_desktop(1, argv, game);
  driver.join();
  if (ending == Ending::CloseTheWindow && !ended_by_close)
    fail("the game did not end when the window closed");
  return problems;
}

// Runs a scenario in a process of its own and reports what it found.
void run_scenario_apart(Ending ending, int want_exit_code) {
  std::string missing;
  if (!have_tools(missing)) GTEST_SKIP() << missing << " is not installed";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int code = -1;
        const std::string problems = window_scenario(ending, code);
        std::fprintf(stderr, "%sexit code %d\n", problems.c_str(), code);
        std::fflush(stderr);
        std::_Exit(problems.empty() && code == want_exit_code ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(DesktopWindow, ShowsPagesScaledPassesKeysSwitchesFullScreenAndClosing) {
  run_scenario_apart(Ending::CloseTheWindow, 0);
}

TEST(DesktopWindow, GameThatEndsByItselfClosesTheWindowWithItsCode) {
  run_scenario_apart(Ending::GameReturns, 7);
}

// Without the early end the busy game would return its own code 9 after 20
// seconds, and the scenario would report it.
TEST(DesktopWindow, ClosingTheWindowEndsTheProgramWhileTheGameIsBusy) {
  run_scenario_apart(Ending::CloseWhileTheGameIsBusy, 0);
}

// ---- the real game program ----

std::vector<uint32_t> read_png_rgb(const fs::path& path) {
  std::vector<unsigned char> rgba;
  unsigned w = 0, h = 0;
  if (lodepng::decode(rgba, w, h, path.string()) != 0 || w != 640 || h != 480) return {};
  std::vector<uint32_t> rgb(640 * 480);
  for (std::size_t i = 0; i < rgb.size(); ++i)
    rgb[i] = uint32_t(rgba[i * 4]) << 16 | uint32_t(rgba[i * 4 + 1]) << 8 | rgba[i * 4 + 2];
  return rgb;
}

// The headless runner's picture of the moment the game waits after `keys`.
// `data` empty: the data folder beside the runner.
std::vector<uint32_t> headless_screen(const std::string& keys, const fs::path& dir,
                                      const fs::path& data = {}) {
  const fs::path out = dir / ("headless-" + std::to_string(std::hash<std::string>{}(keys)) + ".png");
  std::vector<std::string> argv = {std::string(FLEET_BINARY_DIR) + "/fleet-headless",
                                   "--clock",
                                   "0",
                                   "--keys",
                                   keys,
                                   "--screen",
                                   out.string()};
  if (!data.empty()) argv.insert(argv.end(), {"--data", data.string()});
  xtest::ChildProcess runner(argv, {}, FLEET_BINARY_DIR, (dir / "headless.log").string());
  const auto status = runner.wait_exit(60);
  if (!status || *status != 0) return {};
  return read_png_rgb(out);
}

// The processor time a process's stat line gives, in clock ticks: its own
// (user and system) and, with `reaped`, that of the children it has
// waited for. `parent` takes its parent's process id.
double stat_cpu_ticks(const std::string& stat_path, pid_t* parent, bool reaped) {
  std::ifstream in(stat_path);
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return 0.0;
  std::istringstream fields(stat.substr(close + 2));
  std::string f;
  unsigned long long ticks = 0;
  for (int i = 3; i <= 17 && fields >> f; ++i) {
    if (i == 4 && parent) *parent = pid_t(std::stoll(f));
    if (i == 14 || i == 15 || (reaped && (i == 16 || i == 17))) ticks += std::stoull(f);
  }
  return double(ticks);
}

// The processor time the game has used, with that of the processes it
// started (running or ended), so work handed to a child counts too.
double cpu_seconds(pid_t pid) {
  double ticks = stat_cpu_ticks("/proc/" + std::to_string(pid) + "/stat", nullptr, true);
  std::error_code ec;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t parent = 0;
    const double child = stat_cpu_ticks(it->path().string() + "/stat", &parent, false);
    if (parent == pid) ticks += child;
  }
  return ticks / double(sysconf(_SC_CLK_TCK));
}

TEST(DesktopGame, WindowMatchesTheHeadlessRenderingAndIdlesQuietly) {
  std::string missing;
  if (!have_tools(missing)) GTEST_SKIP() << missing << " is not installed";
  const testing::ScratchFolder scratch("window");
  const fs::path& dir = scratch.path();

  // The command screen of a new game as the headless backend draws it. The
  // star field and the population come from the clock's seed, which differs
  // between the two runs: only the parts that a new game fixes are compared
  // (the Resources/Stats box, the Cruisers and help boxes, the roster costs
  // below the population figures).
  auto keep_fixed_parts = [](std::vector<uint32_t>& screen) {
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const bool fixed = (x < 167 && y < 448) || (y > 356 && y < 448 && x < 472) ||
                           (x >= 480 && y >= 48 && y < 448) || y >= 448;
        if (!fixed) screen[std::size_t(y) * 640 + std::size_t(x)] = xtest::kAnyPixel;
      }
  };
  // The run opens on the accent-colour choice, then the title menu. From
  // there "Start New Game", an empty name, and Esc in the intro crawl's
  // first wait lead into play.
  const std::vector<uint32_t> colour_screen = headless_screen("", dir);
  if (colour_screen.empty()) GTEST_SKIP() << "the headless runner shows no colour choice";
  const std::vector<uint32_t> title_screen = headless_screen("space", dir);
  ASSERT_FALSE(title_screen.empty()) << "the headless runner shows no title";
  const std::string into_play = "space down enter enter esc";
  std::vector<uint32_t> command_screen = headless_screen(into_play, dir);
  ASSERT_FALSE(command_screen.empty()) << "the headless runner shows no command screen";
  keep_fixed_parts(command_screen);
  // The crew roster, which "Assign Crew" opens: its marker and help text.
  std::vector<uint32_t> roster_screen = headless_screen(into_play + " enter", dir);
  ASSERT_FALSE(roster_screen.empty()) << "the headless runner shows no crew roster";
  keep_fixed_parts(roster_screen);

  xtest::Xvfb x(kScreenW, kScreenH);
  if (!x.ok()) GTEST_SKIP() << x.error();
  xtest::XConnection xc(x.display());
  ASSERT_TRUE(xc.ok());

  // No sound device, as a player without one meets the game: a device, even
  // OpenAL's null one, mixes on its own clock whatever the game shows, and
  // that is not the quiet measured here.
  xtest::ChildProcess game({std::string(FLEET_BINARY_DIR) + "/last-fleet"},
                           // The OpenGL driver keeps a few allocations to the end:
                           // not the game's leaks to report.
                           {"DISPLAY=" + x.display(), "ALSOFT_DRIVERS=none", "ASAN_OPTIONS=detect_leaks=0"},
                           FLEET_BINARY_DIR, (dir / "last-fleet.log").string());
  ASSERT_TRUE(game.started());
  const unsigned long window = xtest::find_window(x.display(), "The Last Fleet", 30);
  ASSERT_TRUE(window && game.running()) << "the game program shows no window";

  xtest::Screenshot shot;
  auto shows = [&](const std::vector<uint32_t>& expected, double seconds, int* bad) {
    const bool ok = eventually(
        [&] {
          const auto g = xc.geometry(window);
          *bad = window_mismatches(xc, window, expected, shot);
          return *bad == 0 && g && g->width == kScreenW;  // full screen is asked for at start-up
        },
        seconds);
    if (!ok) std::printf("the window showed something else%s\n", keep_failed_shot(shot, "game").c_str());
    return ok;
  };

  // Waiting for a key costs next to nothing on every screen that waits;
  // bench_window_waiting_screens measures how little. Here only a game that
  // keeps a core busy while it waits is caught: a quarter of a core lies far
  // above what waiting costs however loaded the machine (a few percent at
  // most, in a sanitizer build too) and below what a spinning loop gets even
  // beside three times as many busy processes as there are cores.
  constexpr double kSpinningShare = 0.25;
  auto idle_share = [&](const char* where) {
    const double before = cpu_seconds(game.pid());
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(3s);
    const double used = cpu_seconds(game.pid()) - before;
    const double share = used / std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf("processor use while the %s waits: %.2f%% of one core\n", where, share * 100.0);
    return share;
  };

  const std::string d = x.display();
  int bad = 0;
  ASSERT_TRUE(shows(colour_screen, 30, &bad)) << bad << " pixels differ from the headless colour choice";
  EXPECT_LT(idle_share("colour choice"), kSpinningShare) << "the game spins while the colour choice waits";
  xtest::run(d, {"xdotool", "key", "space"});
  ASSERT_TRUE(shows(title_screen, 10, &bad)) << bad << " pixels differ from the headless title";
  EXPECT_LT(idle_share("title menu"), kSpinningShare) << "the game spins while the title menu waits";
  xtest::run(d, {"xdotool", "key", "Down", "Return", "Return", "Escape"});
  ASSERT_TRUE(shows(command_screen, 30, &bad)) << bad << " pixels differ from the headless command screen";
  // Enter would choose "Assign Crew" here: Alt+Enter must not reach the game.
  xtest::run(d, {"xdotool", "key", "alt+Return"});
  EXPECT_TRUE(eventually(
      [&] {
        auto g = xc.geometry(window);
        return g && g->width == 640;
      },
      10));
  xtest::run(d, {"xdotool", "key", "alt+Return"});
  EXPECT_TRUE(
      eventually([&] { return (bad = window_mismatches(xc, window, command_screen, shot)) == 0; }, 10))
      << "after Alt+Enter twice, " << bad << " pixels differ";
  ASSERT_TRUE(game.running());

  const double menu_share = idle_share("command menu");
  RecordProperty("idle_cpu_percent", std::to_string(menu_share * 100.0));
  EXPECT_LT(menu_share, kSpinningShare) << "the game spins while the command menu waits";

  xtest::run(d, {"xdotool", "key", "Return"});
  EXPECT_TRUE(eventually([&] { return (bad = window_mismatches(xc, window, roster_screen, shot)) == 0; }, 10))
      << bad << " pixels differ from the headless crew roster";
  EXPECT_LT(idle_share("crew roster"), kSpinningShare) << "the game spins while the crew roster waits";

  xc.close_window(window);
  const auto status = game.wait_exit(15);
  ASSERT_TRUE(status.has_value()) << "closing the window did not end the game";
  EXPECT_EQ(*status, 0);
}

// Started with standard error closed, the program must not hand that number
// to its display connection: the notice about a missing picture would then
// be written into the connection, and the window would stop answering.
TEST(DesktopGame, AnswersWithStandardErrorClosedAndAPictureMissing) {
  std::string missing;
  if (!have_tools(missing)) GTEST_SKIP() << missing << " is not installed";
  const testing::ScratchFolder scratch("stderr");
  const fs::path& dir = scratch.path();
  const fs::path data = dir / "data";
  fs::create_directories(data);
  for (const auto& entry : fs::directory_iterator(FLEET_DATA_DIR))
    if (entry.path().filename() != "title.jpg" && !entry.path().filename().string().starts_with("SAVE"))
      fs::create_symlink(entry.path(), data / entry.path().filename());

  const std::vector<uint32_t> title_screen = headless_screen("space", dir, data);
  ASSERT_FALSE(title_screen.empty()) << "the headless runner shows no title";
  const std::vector<uint32_t> marker_moved = headless_screen("space down", dir, data);
  ASSERT_FALSE(marker_moved.empty());
  ASSERT_NE(title_screen, marker_moved);

  xtest::Xvfb x(kScreenW, kScreenH);
  if (!x.ok()) GTEST_SKIP() << x.error();
  xtest::XConnection xc(x.display());
  ASSERT_TRUE(xc.ok());
  xtest::ChildProcess game(
      {"/bin/sh", "-c", "exec \"$0\" 2>&-", std::string(FLEET_BINARY_DIR) + "/last-fleet"},
      {"DISPLAY=" + x.display(), "ALSOFT_DRIVERS=none", "ASAN_OPTIONS=detect_leaks=0",
       "FLEET_DATA=" + data.string()},
      FLEET_BINARY_DIR, (dir / "last-fleet.log").string());
  ASSERT_TRUE(game.started());
  const unsigned long window = xtest::find_window(x.display(), "The Last Fleet", 30);
  ASSERT_TRUE(window && game.running()) << "the game program shows no window";

  xtest::Screenshot shot;
  int bad = 0;
  auto shows = [&](const std::vector<uint32_t>& expected, const char* what) {
    const bool ok =
        eventually([&] { return (bad = window_mismatches(xc, window, expected, shot)) == 0; }, 20);
    if (!ok) std::printf("the window showed something else%s\n", keep_failed_shot(shot, what).c_str());
    return ok;
  };
  xtest::run(x.display(), {"xdotool", "key", "space"});
  ASSERT_TRUE(shows(title_screen, "title")) << bad << " pixels differ from the headless title";
  // The notice has been written by now; the window still takes keys.
  xtest::run(x.display(), {"xdotool", "key", "Down"});
  EXPECT_TRUE(shows(marker_moved, "title-down")) << bad << " pixels differ after Down";

  xc.close_window(window);
  const auto status = game.wait_exit(15);
  ASSERT_TRUE(status.has_value()) << "closing the window did not end the game";
  EXPECT_EQ(*status, 0);
}

// ---- a save under way when the window closes ----

// The disk under the save scenarios. The save's first sync (its temporary
// copy's) holds until the window has closed, then answers as the disk does:
// slowly, with a failure, or never; or at once, and then the folder's sync
// after the rename never answers.
enum class Disk { Slow, Failing, Dead, FolderDead };
std::atomic<Disk> g_disk{Disk::Slow};
std::atomic<bool> g_sync_began{false};
std::atomic<WindowBackend*> g_save_backend{nullptr};

int scenario_disk_sync(int fd) {
  if (g_sync_began.exchange(true)) {
    while (g_disk == Disk::FolderDead) std::this_thread::sleep_for(1s);
    return ::fsync(fd);
  }
  WindowBackend* backend = g_save_backend.load();
  while (backend && !backend->ending()) std::this_thread::sleep_for(5ms);
  switch (g_disk.load()) {
    case Disk::Slow:
      // Three times the grace a busy game gets once the window is closed.
      std::this_thread::sleep_for(1500ms);
      return ::fsync(fd);
    case Disk::Failing: errno = EIO; return -1;
    case Disk::FolderDead: return ::fsync(fd);
    case Disk::Dead:
      for (;;) std::this_thread::sleep_for(1s);
  }
  return -1;
}

const char* const kSavedCaptain = "Rhea Calder";

// How the window goes: closed while the save is being synced, closed as soon
// as Enter is pressed (before the game may have taken it), or lost with the
// X server while the save is being synced.
enum class WindowEnd { CloseDuringSync, CloseAfterEnter, LoseTheServer };

// The game's own "Save & Quit" box into slot 1 of `data`, with the window
// going as `end` says. Returns the program's exit code when it returns at
// all; it may end the process instead.
int save_while_closing(Disk disk, const fs::path& data, std::chrono::milliseconds longest_save_wait,
                       WindowEnd end) {
  xtest::Xvfb x(kScreenW, kScreenH);
  if (!x.ok()) {
    std::fprintf(stderr, "%s\n", x.error().c_str());
    return 99;
  }
  ScopedDisplay scoped(x.display());
  setenv("ALSOFT_DRIVERS", "null", 0);
  g_disk = disk;
  replace_disk_sync_for_tests(scenario_disk_sync);

  std::atomic<WindowBackend*> started{nullptr};
  auto game = [&](Backend& backend) -> int {
    g_save_backend = dynamic_cast<WindowBackend*>(&backend);
    Platform platform(backend, data);
    Game g(platform);
    g.voyage.captain_name = kSavedCaptain;
    started = g_save_backend.load();
    save_and_quit(g);
    return 5;  // never: the box ends the program
  };
  std::thread driver([&] {
    xtest::XConnection xc(x.display());
    const unsigned long window = xtest::find_window(x.display(), "The Last Fleet", 30);
    if (!eventually([&] { return started.load() != nullptr; }, 30) || !window) {
      std::fprintf(stderr, "no window, or the game did not start\n");
      if (window) xc.close_window(window);
      return;
    }
    // Enter takes the box's first slot, as a player's would.
    started.load()->key_pressed(KeyCode{13, 0});
    if (end != WindowEnd::CloseAfterEnter && !eventually([&] { return g_sync_began.load(); }, 30))
      std::fprintf(stderr, "the save never began\n");
    if (end == WindowEnd::LoseTheServer)
      x.kill_server();
    else
      xc.close_window(window);
  });
  char name[] = "test_window";
  char* argv[] = {name, nullptr};
  const int code = run_desktop(1, argv, game, longest_save_wait);
  driver.join();
  return code;
}

TEST(DesktopSave, ASaveUnderWayWhenTheWindowClosesIsKeptOrToldOrGivenUpOnADeadDisk) {
  std::string missing;
  if (!have_tools(missing)) GTEST_SKIP() << missing << " is not installed";
  struct Case {
    const char* name;
    Disk disk;
    std::chrono::milliseconds longest_wait;
    int exit_code;
    const char* said;  // on standard error
    bool slot_replaced;
    WindowEnd end = WindowEnd::CloseDuringSync;
  };
  const Case cases[] = {
      {"slow disk", Disk::Slow, kLongestSaveWait, 0, "", true},
      {"failing disk", Disk::Failing, kLongestSaveWait, 0, "Device I/O error", false},
      {"dead disk", Disk::Dead, 1000ms, 1, "a save was still being written 1 s after the window closed",
       false},
      // Once renamed, the game is in its slot: nothing is said to be lost.
      {"folder never synced", Disk::FolderDead, 1000ms, 0,
       "the game is saved in its slot but may not yet be on the disk", true},
      {"closed with Enter", Disk::Slow, kLongestSaveWait, 0, "", true, WindowEnd::CloseAfterEnter},
      {"X server lost", Disk::Slow, kLongestSaveWait, 0, "the X display :[0-9]+ was lost", true,
       WindowEnd::LoseTheServer},
  };
  const std::string kOldGame = "an older game\r\n";
  // The scenario forks without exec, so that its folder is this test's and
  // is removed here however the scenario's process ended.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "fast");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::ScratchFolder scratch("save");
    {
      std::ofstream old(scratch.path() / "SAVE1", std::ios::binary);
      old << kOldGame;
    }
    EXPECT_EXIT(std::_Exit(save_while_closing(c.disk, scratch.path(), c.longest_wait, c.end)),
                ::testing::ExitedWithCode(c.exit_code), c.said);

    std::ifstream in(scratch.path() / "SAVE1", std::ios::binary);
    const std::string slot((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (c.slot_replaced) {
      EXPECT_NE(slot.find(std::string("\"") + kSavedCaptain + "\""), std::string::npos)
          << "slot 1 holds: " << slot;
      for (const auto& entry : fs::directory_iterator(scratch.path()))
        EXPECT_FALSE(is_temporary_of(entry.path().filename().string(), scratch.path() / "SAVE1"))
            << entry.path() << " was left behind";
    } else {
      EXPECT_EQ(slot, kOldGame) << "the slot lost its previous game";
    }
  }
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
}  // namespace fleet
