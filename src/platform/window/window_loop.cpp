#include "platform/window/window_loop.hpp"

#include "platform/window/window_backend.hpp"

namespace fleet {

namespace {

// A held Alt+Enter repeats; only a fresh press switches the mode.
constexpr auto kToggleRepeatGap = std::chrono::milliseconds(150);

}  // namespace

WindowLoop::WindowLoop(WindowBackend& backend, WindowSystem& system, const std::atomic<bool>& game_done,
                       unsigned tick_ms)
    : backend_(backend), system_(system), game_done_(game_done), tick_ms_(tick_ms) {}

void WindowLoop::look_at_requests() {
  if (game_done_) {
    if (!leaving_) {
      leaving_ = true;
      system_.stop_wakes();
      system_.leave_loop();
    }
    return;
  }
  if (backend_.take_full_screen_request() && !full_screen_) toggle_full_screen();
}

void WindowLoop::toggle_full_screen() {
  system_.set_full_screen(!full_screen_);
  full_screen_ = !full_screen_;
}

void WindowLoop::on_display() {
  if (gone_) return;
  backend_.window_woken();
  look_at_requests();
  if (game_done_) return;
  system_.draw(shown_serial_);
}

void WindowLoop::on_reshape() {
  if (!gone_) system_.post_redisplay();
}

void WindowLoop::on_tick() {
  // The close and this tick may come in the same pass of freeglut's loop:
  // the window is gone then, and so is every reason to look again.
  if (gone_) return;
  look_at_requests();
  if (game_done_) return;
  if (backend_.frame_serial() != shown_serial_) system_.post_redisplay();
  system_.arm_timer(tick_ms_);
}

void WindowLoop::on_alt_enter(std::chrono::steady_clock::time_point now) {
  if (gone_) return;
  if (now - last_alt_enter_ >= kToggleRepeatGap) toggle_full_screen();
  last_alt_enter_ = now;
}

void WindowLoop::on_closed() {
  if (gone_) return;
  gone_ = true;
  system_.stop_wakes();
  backend_.window_closed();
}

}  // namespace fleet
