// The window thread's callbacks driven directly, in the orders freeglut can
// deliver them: above all the close and an overdue tick in one pass of its
// loop, after which nothing may reach the window system.
#include "platform/window/window_loop.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "platform/page.hpp"
#include "platform/window/window_backend.hpp"

namespace fleet {
namespace {

constexpr unsigned kTick = 250;

// Records every call; a call while the window is gone is what freeglut
// answers with its error and exit(1).
struct RecordingSystem : WindowSystem {
  std::vector<std::string> calls;
  void set_full_screen(bool on) override { calls.push_back(on ? "full screen" : "window"); }
  void post_redisplay() override { calls.push_back("redisplay"); }
  void arm_timer(unsigned ms) override { calls.push_back("timer " + std::to_string(ms)); }
  void draw(uint64_t& shown) override {
    calls.push_back("draw");
    shown = 1;
  }
  void leave_loop() override { calls.push_back("leave"); }
  void stop_wakes() override { calls.push_back("stop wakes"); }
};

using Calls = std::vector<std::string>;

struct LoopFixture {
  WindowBackend backend{std::make_unique<SilentAudio>()};
  RecordingSystem system;
  std::atomic<bool> game_done{false};
  WindowLoop loop{backend, system, game_done, kTick};

  // What the game thread may have left for the window's next look.
  void full_screen_asked() { backend.request_full_screen(); }
  void frame_published() {
    Page page = Page::sixteen_colour();
    page.index[0] = 3;
    ++page.version;
    backend.present(page);
  }
  Calls take_calls() { return std::exchange(system.calls, {}); }
};

enum class Pending { Nothing, FullScreenRequest, NewFrame, Both };

void leave_pending(LoopFixture& f, Pending pending) {
  if (pending == Pending::FullScreenRequest || pending == Pending::Both) f.full_screen_asked();
  if (pending == Pending::NewFrame || pending == Pending::Both) f.frame_published();
}

struct Callback {
  const char* name;
  void (*run)(WindowLoop&);
};

const Callback kCallbacks[] = {
    {"tick", [](WindowLoop& l) { l.on_tick(); }},
    {"display", [](WindowLoop& l) { l.on_display(); }},
    {"reshape", [](WindowLoop& l) { l.on_reshape(); }},
    {"Alt+Enter", [](WindowLoop& l) { l.on_alt_enter(std::chrono::steady_clock::now()); }},
    {"close again", [](WindowLoop& l) { l.on_closed(); }},
};

TEST(WindowLoop, NothingReachesTheWindowSystemOnceTheWindowIsClosed) {
  for (Pending pending : {Pending::Nothing, Pending::FullScreenRequest, Pending::NewFrame, Pending::Both})
    for (const Callback& callback : kCallbacks) {
      SCOPED_TRACE(std::string(callback.name) + " after the close, pending " + std::to_string(int(pending)));
      LoopFixture f;
      f.loop.start();
      f.take_calls();
      leave_pending(f, pending);
      f.loop.on_closed();
      EXPECT_EQ(f.take_calls(), Calls{"stop wakes"});
      EXPECT_TRUE(f.backend.ending()) << "the game is told at its next backend call";
      EXPECT_TRUE(f.loop.window_gone());
      // The rest of the pass: what freeglut had due, in any order, twice.
      for (int pass = 0; pass < 2; ++pass)
        for (const Callback& after : kCallbacks) after.run(f.loop);
      callback.run(f.loop);
      EXPECT_EQ(f.take_calls(), Calls{}) << "a call after the close, or the timer armed again";
    }
}

// The same callbacks with the window open do reach it: the test above would
// see them.
TEST(WindowLoop, WithTheWindowOpenTheTickActsOnWhatTheGameLeft) {
  struct Case {
    Pending pending;
    Calls tick;
  };
  const Case cases[] = {
      {Pending::Nothing, {"timer 250"}},
      {Pending::FullScreenRequest, {"full screen", "timer 250"}},
      {Pending::NewFrame, {"redisplay", "timer 250"}},
      {Pending::Both, {"full screen", "redisplay", "timer 250"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.pending));
    LoopFixture f;
    leave_pending(f, c.pending);
    f.loop.on_tick();
    EXPECT_EQ(f.take_calls(), c.tick);
    f.loop.on_display();
    EXPECT_EQ(f.take_calls(), Calls{"draw"});
    f.loop.on_reshape();
    EXPECT_EQ(f.take_calls(), Calls{"redisplay"});
  }
}

TEST(WindowLoop, TheGamesEndLeavesTheLoopOnceAndArmsNoTimer) {
  LoopFixture f;
  f.full_screen_asked();
  f.game_done = true;
  f.loop.on_tick();
  EXPECT_EQ(f.take_calls(), (Calls{"stop wakes", "leave"}));
  f.loop.on_display();
  f.loop.on_tick();
  EXPECT_EQ(f.take_calls(), Calls{});
  // freeglut closes the window as its loop ends.
  f.loop.on_closed();
  EXPECT_EQ(f.take_calls(), Calls{"stop wakes"});
}

TEST(WindowLoop, AltEnterSwitchesOnAFreshPressOnly) {
  LoopFixture f;
  const auto t0 = std::chrono::steady_clock::now();
  f.loop.on_alt_enter(t0);
  f.loop.on_alt_enter(t0 + std::chrono::milliseconds(50));  // the key repeating
  f.loop.on_alt_enter(t0 + std::chrono::milliseconds(400));
  EXPECT_EQ(f.take_calls(), (Calls{"full screen", "window"}));
  // A full-screen request from the game while already full screen changes nothing.
  f.loop.on_alt_enter(t0 + std::chrono::milliseconds(800));
  f.full_screen_asked();
  f.loop.on_tick();
  EXPECT_EQ(f.take_calls(), (Calls{"full screen", "timer 250"}));
}

}  // namespace
}  // namespace fleet
