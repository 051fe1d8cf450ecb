#include "platform/window/window_backend.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <iostream>

#include "platform/window/error_box.hpp"
#include "platform/window/frame.hpp"

namespace fleet {

namespace {

constexpr auto kFrameTime = std::chrono::microseconds(1'000'000 / 60);
// Longer waits than this are not waits the game makes; it keeps the
// deadline arithmetic far from overflow.
constexpr double kLongestWait = 1.0e6;

}  // namespace

WindowBackend::WindowBackend(std::unique_ptr<AudioDevice> audio, const Font* font)
    : audio_(std::move(audio)), font_(font) {}

double WindowBackend::seconds_since_midnight() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const double fraction = duration<double>(now - system_clock::from_time_t(t)).count();
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + std::clamp(fraction, 0.0, 0.999999);
}

// A key pressed before the close is the player's (Enter in the save box
// starts the save), so the close takes effect only once the game asks with
// no key left to handle.
void WindowBackend::check_running() const {
  if (inbox_.closed() && !inbox_.keys_for_game()) throw ProgramEnded{0};
}

void WindowBackend::end_if_closed() const {
  if (inbox_.closed()) throw ProgramEnded{0};
}

bool WindowBackend::same_as_last(const Page& page) const {
  if (page.truecolour != last_truecolour_ || page.width != last_width_ || page.height != last_height_)
    return false;
  if (page.truecolour) return page.argb == last_argb_;
  return page.palette == last_palette_ && page.index == last_index_;
}

void WindowBackend::remember(const Page& page) {
  last_truecolour_ = page.truecolour;
  last_width_ = page.width;
  last_height_ = page.height;
  if (page.truecolour) {
    last_argb_ = page.argb;
    last_index_.clear();
  } else {
    last_index_ = page.index;
    last_palette_ = page.palette;
    last_argb_.clear();
  }
}

bool WindowBackend::present(const Page& page) {
  check_running();
  if (inbox_.closed()) return false;  // no window left to show it
  // A picture drawn again the same costs the window nothing.
  if (frame_serial_ != 0 && same_as_last(page)) return false;
  remember(page);
  page_to_frame(page, staging_);
  publish(staging_);
  return true;
}

void WindowBackend::publish(std::vector<uint32_t>& frame) {
  {
    std::lock_guard lock(frame_mutex_);
    frame_.swap(frame);
    ++frame_serial_;
  }
  wake_window();
}

void WindowBackend::request_full_screen() {
  full_screen_requested_ = true;
  wake_window();
}

void WindowBackend::wake_window() {
  // A game that redraws faster than the window shows sends one wake per
  // frame shown, not one per frame drawn.
  if (waker_ && !wake_pending_.exchange(true)) waker_();
}

bool WindowBackend::take_frame(uint64_t& seen, const std::function<void(const uint32_t*)>& use) {
  std::lock_guard lock(frame_mutex_);
  if (frame_serial_ == seen || frame_.empty()) return false;
  use(frame_.data());
  seen = frame_serial_;
  return true;
}

uint64_t WindowBackend::frame_serial() const {
  std::lock_guard lock(frame_mutex_);
  return frame_serial_;
}

void WindowBackend::key_wanted(KeyQueue& keys) {
  inbox_.drain_into(keys);
  check_running();
}

void WindowBackend::idle(KeyQueue& keys) { idle_until(keys, std::chrono::steady_clock::now() + kFrameTime); }

void WindowBackend::rest(KeyQueue& keys, double seconds) {
  const auto span = std::chrono::duration<double>(std::clamp(seconds, 0.0, kLongestWait));
  idle_until(keys, std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(span));
}

void WindowBackend::idle_until(KeyQueue& keys, std::chrono::steady_clock::time_point deadline) {
  const uint64_t seen = inbox_.arrivals();
  inbox_.drain_into(keys);
  if (!keys.empty()) return;
  check_running();
  inbox_.wait_for_arrival(seen, deadline);
  inbox_.drain_into(keys);
  check_running();
}

void WindowBackend::wait(double seconds, KeyQueue& keys) {
  // Keys pressed before the wait go to the game now and do not end it.
  inbox_.drain_into(keys);
  check_running();
  // With the window gone, nobody is there to see the wait: the game goes
  // straight on to the keys it still has.
  if (inbox_.closed()) return;
  const uint64_t since = inbox_.arrivals();
  if (seconds > 0.0) {
    const auto span = std::chrono::duration<double>(std::min(seconds, kLongestWait));
    inbox_.wait_for_arrival(since, std::chrono::steady_clock::now() +
                                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(span));
  }
  inbox_.drain_into(keys);
  check_running();
}

bool WindowBackend::ask_continue(int code, const std::string& title, const std::string& text) {
  // Said even when the window is gone: a save that failed as the window
  // closed is still told.
  std::cerr << "last-fleet: " << title << " (" << code << "): " << text << std::endl;
  // Nobody is left to answer a box once the window is gone, whatever keys
  // came before.
  end_if_closed();
  const uint64_t since = inbox_.arrivals();

  std::vector<uint32_t> saved;
  {
    std::lock_guard lock(frame_mutex_);
    saved = frame_;
  }
  if (saved.empty()) saved.assign(std::size_t(kFrameWidth) * kFrameHeight, 0xFF000000u);
  std::vector<uint32_t> boxed = saved;
  try {
    draw_error_box(boxed, font_ ? *font_ : Font::standard(), title, text);
  } catch (const std::exception&) {
    // No font to draw with: the question still stands on standard error.
  }
  publish(boxed);

  bool answer = false;
  for (;;) {
    const uint64_t seen = inbox_.arrivals();
    if (auto key = inbox_.take_after(since)) {
      if (key->scan != 0) continue;
      const unsigned c = key->character;
      if (c == 'y' || c == 'Y') {
        answer = true;
        break;
      }
      if (c == 'n' || c == 'N' || c == 27) break;
      continue;
    }
    end_if_closed();
    inbox_.wait_for_arrival(seen, std::chrono::steady_clock::now() + std::chrono::hours(1));
  }
  publish(saved);
  return answer;
}

}  // namespace fleet
