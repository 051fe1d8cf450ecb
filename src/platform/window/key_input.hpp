// Keys from the window thread on their way to the game's KeyQueue.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/key_queue.hpp"

namespace fleet {

// A character from GLUT's keyboard callback as the game sees it: printable
// characters as typed, Enter 13, Esc 27, Backspace 8, Tab 9; nothing for the
// rest.
std::optional<KeyCode> key_from_character(unsigned char c);
// A key from GLUT's special-key callback (GLUT_KEY_*): the arrows as
// character 0 and their scan code; nothing for the rest.
std::optional<KeyCode> key_from_special(int glut_key);

// Where the window thread leaves key presses. The game thread moves them into
// its own KeyQueue whenever it asks for keys, waits or idles: the game's queue
// belongs to the game, and the window may outlive it.
class KeyInbox {
 public:
  static constexpr int kCapacity = KeyQueue::kSlots - 1;

  void push(KeyCode key);  // dropped while kCapacity keys wait
  // The program is to end: wakes every waiter, now and later.
  void close();
  bool closed() const;

  // Counts every key accepted, so a wait can tell what arrived after it began.
  uint64_t arrivals() const;

  // Moves every waiting key into `keys`, oldest first, and remembers
  // whether the game is left with keys to handle.
  void drain_into(KeyQueue& keys);

  // Keys the game has not handled yet: some still here, or some in its
  // queue when it last took them. A close waits for these, since a key
  // pressed before the close (Enter in the save box) is the player's.
  bool keys_for_game() const;

  // Waits until a key arrives after `since_arrivals`, the inbox is closed or
  // `deadline` passes. True when a key arrived.
  bool wait_for_arrival(uint64_t since_arrivals, std::chrono::steady_clock::time_point deadline);

  // Takes the oldest key that arrived after `since_arrivals`, leaving the
  // older ones waiting (a modal box answers only to keys pressed while it
  // shows).
  std::optional<KeyCode> take_after(uint64_t since_arrivals);

 private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::pair<uint64_t, KeyCode>> keys_;  // (arrival number, key)
  uint64_t arrivals_ = 0;
  bool closed_ = false;
  bool game_has_keys_ = false;
};

}  // namespace fleet
