// The desktop backend: a freeglut window on the main thread presenting the
// current page with OpenGL, keys into the KeyQueue, sound through OpenAL Soft.
// The game runs on its own thread.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backend.hpp"
#include "platform/font.hpp"
#include "platform/window/key_input.hpp"

namespace fleet {

// How long a closed window waits for a save under way before the program
// ends without it.
inline constexpr std::chrono::milliseconds kLongestSaveWait{30'000};

// Opens the window and the audio device, runs `game` on its own thread with
// the desktop backend, and returns the game's exit code once it has ended
// (closing the window ends the game like Esc, once a save under way is
// whole; `longest_save_wait` bounds that wait).
int run_desktop(int argc, char** argv, const std::function<int(Backend&)>& game,
                std::chrono::milliseconds longest_save_wait = kLongestSaveWait);

// The game thread's side of the desktop, and what the window thread takes
// from it. Holds nothing of OpenGL: the window thread does all of that.
class WindowBackend : public Backend {
 public:
  // `font` draws the error box; null takes the standard font when needed.
  explicit WindowBackend(std::unique_ptr<AudioDevice> audio, const Font* font = nullptr);

  double seconds_since_midnight() override;
  bool present(const Page& page) override;
  void key_wanted(KeyQueue& keys) override;
  void idle(KeyQueue& keys) override;
  void rest(KeyQueue& keys, double seconds) override;
  void wait(double seconds, KeyQueue& keys) override;
  bool ask_continue(int code, const std::string& title, const std::string& text) override;
  AudioDevice& audio() override { return *audio_; }
  void request_full_screen() override;

  // How the game thread wakes the window thread when there is something new
  // for it (a frame, a full-screen request, the game's end). Set before the
  // game starts; without one the window looks every frame by itself.
  void set_window_waker(std::function<void()> wake) { waker_ = std::move(wake); }
  // Wakes the window unless a wake is already on its way.
  void wake_window();

  // ---- called from the window thread ----
  void key_pressed(KeyCode key) { inbox_.push(key); }
  // The window was closed: the game ends at its next backend call that finds
  // no key left from before the close.
  void window_closed() { inbox_.close(); }
  bool ending() const { return inbox_.closed(); }
  bool take_full_screen_request() { return full_screen_requested_.exchange(false); }
  // The window thread took the wake: the next change needs a new one.
  void window_woken() { wake_pending_ = false; }
  // When the frame is newer than `seen`, hands its 640x480 0xFFRRGGBB pixels
  // to `use` (under the frame lock, so keep it short) and updates `seen`.
  bool take_frame(uint64_t& seen, const std::function<void(const uint32_t*)>& use);
  uint64_t frame_serial() const;

 private:
  // Throw ProgramEnded once the window is closed: check_running when the
  // game has no key left from before the close, end_if_closed at once.
  void check_running() const;
  void end_if_closed() const;
  void idle_until(KeyQueue& keys, std::chrono::steady_clock::time_point deadline);
  void publish(std::vector<uint32_t>& frame);
  bool same_as_last(const Page& page) const;
  void remember(const Page& page);

  KeyInbox inbox_;
  std::unique_ptr<AudioDevice> audio_;
  const Font* font_;
  std::atomic<bool> full_screen_requested_{false};
  std::function<void()> waker_;
  std::atomic<bool> wake_pending_{false};

  mutable std::mutex frame_mutex_;
  std::vector<uint32_t> frame_;  // what the window shows
  uint64_t frame_serial_ = 0;

  // Game thread only: what was presented last, to skip unchanged pages.
  std::vector<uint32_t> staging_;
  bool last_truecolour_ = false;
  int last_width_ = 0;
  int last_height_ = 0;
  std::vector<uint8_t> last_index_;
  std::vector<uint32_t> last_argb_;
  std::array<uint32_t, 16> last_palette_{};
};

}  // namespace fleet
