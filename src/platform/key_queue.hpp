// The 16-slot key ring shared by the window thread (which appends key
// presses) and the game thread (which polls them).
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace fleet {

// Keys as the game sees them: one character, or character 0 and a scan code.
inline const std::string kKeyUp("\0H", 2);
inline const std::string kKeyDown("\0P", 2);
inline const std::string kKeyLeft("\0K", 2);
inline const std::string kKeyRight("\0M", 2);
inline const std::string kKeyEnter("\r");
inline const std::string kKeyEsc("\x1b");
inline const std::string kKeySpace(" ");
inline const std::string kKeyBackspace("\b");
inline const std::string kKeyTab("\t");

struct KeyCode {
  uint8_t character = 0;
  uint8_t scan = 0;
  std::string text() const;  // "" is never produced: a key always has text
  static KeyCode from_text(const std::string& key);
};

// A character from the keyboard as the game takes it, whichever backend it
// came through: the printable ASCII characters as typed, and Enter 13, Esc
// 27, Backspace 8, Tab 9; nothing for any other character. The game's text
// is code page 437 with no way to type beyond ASCII, so a letter such as
// "é" never reaches a typed line, on the desktop or in a script.
std::optional<KeyCode> key_from_character(unsigned char c);

// A ring of 16 two-byte slots holding at most 15 keys; a key arriving while
// it is full is dropped. Safe to use from two threads.
class KeyQueue {
 public:
  static constexpr int kSlots = 16;

  bool push(KeyCode key);      // false when dropped
  bool pop(KeyCode& key);      // false when empty
  bool empty() const;
  int size() const;
  void clear();

  // Counts every key that was accepted, so a wait can tell whether a key
  // arrived after it started.
  uint64_t arrivals() const;

  // Waits until a key arrives after `since_arrivals`, or until `deadline`.
  // Returns true when a key arrived.
  bool wait_for_arrival(uint64_t since_arrivals, std::chrono::steady_clock::time_point deadline);

  // Wakes any waiter (used when the program is asked to end).
  void wake_all();

 private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::array<KeyCode, kSlots> slots_{};
  int head_ = 0;
  int tail_ = 0;
  uint64_t arrivals_ = 0;
  uint64_t wakes_ = 0;
};

}  // namespace fleet
