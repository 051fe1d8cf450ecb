// What the window thread does in each of freeglut's callbacks, apart from
// freeglut itself. Once the window is closed nothing may reach freeglut
// again: a call that needs the window would end the program with freeglut's
// error, and freeglut can hand over the close and an overdue timer in one
// pass of its loop.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace fleet {

class WindowBackend;

// The window system as the loop uses it: freeglut in the program, a
// recorder in the tests.
class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  virtual void set_full_screen(bool on) = 0;
  virtual void post_redisplay() = 0;
  virtual void arm_timer(unsigned ms) = 0;
  // Draws the newest frame the backend has (newer than `shown`, which it
  // updates) or the one shown before.
  virtual void draw(uint64_t& shown) = 0;
  virtual void leave_loop() = 0;
  // The window is about to go: no wake from the game may reach it after this.
  virtual void stop_wakes() = 0;
};

class WindowLoop {
 public:
  // `game_done` is set by the game's thread once the game has ended.
  WindowLoop(WindowBackend& backend, WindowSystem& system, const std::atomic<bool>& game_done,
             unsigned tick_ms);

  void start() { system_.arm_timer(tick_ms_); }

  // freeglut's callbacks.
  void on_display();
  void on_reshape();
  void on_tick();
  void on_alt_enter(std::chrono::steady_clock::time_point now);
  // The window is closing (or going with the loop after the game's end).
  void on_closed();

  bool window_gone() const { return gone_; }

 private:
  void look_at_requests();
  void toggle_full_screen();

  WindowBackend& backend_;
  WindowSystem& system_;
  const std::atomic<bool>& game_done_;
  const unsigned tick_ms_;
  bool gone_ = false;
  bool leaving_ = false;
  bool full_screen_ = false;
  uint64_t shown_serial_ = 0;
  std::chrono::steady_clock::time_point last_alt_enter_{};
};

}  // namespace fleet
