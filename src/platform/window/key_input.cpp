/*
 * Turns GLUT keyboard callbacks into KeyCodes and holds them in a mutex-guarded inbox between the
 * window thread and the game thread. The window thread pushes and closes; the game thread drains
 * keys into its KeyQueue, or waits on the arrival count and takes only keys newer than a count it
 * read earlier. Each stored key carries its arrival number, which lets wait_for_arrival and
 * take_after tell new keys from ones already waiting.
 */
#include "platform/window/key_input.hpp"

#include <GL/freeglut.h>

namespace fleet {

std::optional<KeyCode> key_from_character(unsigned char c) {
  switch (c) {
    case 8:
    case 9:
    case 13:
    case 27: return KeyCode{c, 0};
    default: break;
  }
  // Printable ASCII passes as typed; 127 and every byte above it give nothing.
  if (c >= 32 && c <= 126) return KeyCode{c, 0};
  return std::nullopt;
}

std::optional<KeyCode> key_from_special(int glut_key) {
  struct Arrow {
    int glut;
    uint8_t scan;
  };
  static constexpr Arrow kArrows[] = {
      {GLUT_KEY_UP, 72},
      {GLUT_KEY_DOWN, 80},
      {GLUT_KEY_LEFT, 75},
      {GLUT_KEY_RIGHT, 77},
  };
  for (const Arrow& a : kArrows)
    if (a.glut == glut_key) return KeyCode{0, a.scan};
  return std::nullopt;
}

void KeyInbox::push(KeyCode key) {
  {
    std::lock_guard lock(mutex_);
    // A full or closed inbox drops the key without counting it, so arrivals_ counts only stored
    // keys.
    if (closed_ || int(keys_.size()) >= kCapacity) return;
    // Numbering starts at 1, so a wait begun at arrivals() 0 sees the first key.
    keys_.emplace_back(++arrivals_, key);
  }
  arrived_.notify_all();
}

void KeyInbox::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  arrived_.notify_all();
}

bool KeyInbox::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

uint64_t KeyInbox::arrivals() const {
  std::lock_guard lock(mutex_);
  return arrivals_;
}

void KeyInbox::drain_into(KeyQueue& keys) {
  std::lock_guard lock(mutex_);
  for (const auto& [n, key] : keys_) keys.push(key);
  keys_.clear();
  // Records whether the game's queue holds anything after the drain, including keys it already
  // held.
  game_has_keys_ = !keys.empty();
}

bool KeyInbox::keys_for_game() const {
  std::lock_guard lock(mutex_);
  return !keys_.empty() || game_has_keys_;
}

bool KeyInbox::wait_for_arrival(uint64_t since_arrivals, std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  // A close ends the wait early, but the result still reports only whether a key came.
  arrived_.wait_until(lock, deadline, [&] { return closed_ || arrivals_ > since_arrivals; });
  return arrivals_ > since_arrivals;
}

std::optional<KeyCode> KeyInbox::take_after(uint64_t since_arrivals) {
  std::lock_guard lock(mutex_);
  for (auto it = keys_.begin(); it != keys_.end(); ++it) {
    // With since 3 and keys numbered 2, 4, 5, takes 4 and leaves 2 and 5.
    if (it->first > since_arrivals) {
      KeyCode key = it->second;
      keys_.erase(it);
      return key;
    }
  }
  return std::nullopt;
}

}  // namespace fleet
