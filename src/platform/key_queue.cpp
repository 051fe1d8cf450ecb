/*
 * Turns keys into the text the game compares against and keeps a mutex-guarded ring of key codes;
 * push and wake_all notify the condition variable that wait_for_arrival sleeps on, and arrivals_
 * only grows, so a waiter can tell new keys from old.
 */
#include "platform/key_queue.hpp"

namespace fleet {

std::string KeyCode::text() const {
  if (character != 0) return std::string(1, static_cast<char>(character));
  // A key with no character becomes two bytes, a zero and then the scan code, as in kKeyUp.
  return std::string{'\0', static_cast<char>(scan)};
}

KeyCode KeyCode::from_text(const std::string& key) {
  KeyCode code;
  if (key.empty()) return code;
  code.character = static_cast<uint8_t>(key[0]);
  // The scan byte is read only after a zero character, so any other text keeps scan 0.
  if (code.character == 0 && key.size() > 1) code.scan = static_cast<uint8_t>(key[1]);
  return code;
}

std::optional<KeyCode> key_from_character(unsigned char c) {
  switch (c) {
    case 8:
    case 9:
    case 13:
    case 27: return KeyCode{c, 0};
    default: break;
  }
  if (c >= 32 && c <= 126) return KeyCode{c, 0};
  return std::nullopt;
}

bool KeyQueue::push(KeyCode key) {
  {
    std::lock_guard lock(mutex_);
    const int next = (tail_ + 1) % kSlots;
    if (next == head_) return false;  // one slot always stays free: 15 keys at most
    slots_[tail_] = key;
    tail_ = next;
    ++arrivals_;
  }
  arrived_.notify_all();
  return true;
}

bool KeyQueue::pop(KeyCode& key) {
  std::lock_guard lock(mutex_);
  if (head_ == tail_) return false;
  key = slots_[head_];
  head_ = (head_ + 1) % kSlots;
  return true;
}

bool KeyQueue::empty() const {
  std::lock_guard lock(mutex_);
  return head_ == tail_;
}

int KeyQueue::size() const {
  std::lock_guard lock(mutex_);
  return (tail_ - head_ + kSlots) % kSlots;
}

void KeyQueue::clear() {
  std::lock_guard lock(mutex_);
  // Dropping the queued keys leaves arrivals_ as it was.
  head_ = tail_;
}

uint64_t KeyQueue::arrivals() const {
  std::lock_guard lock(mutex_);
  return arrivals_;
}

bool KeyQueue::wait_for_arrival(uint64_t since_arrivals, std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  // Taking wakes_ first lets a wake_all during the wait end it with no key (returning false),
  // while the predicate stops a spurious wakeup from ending it early.
  const uint64_t wakes = wakes_;
  arrived_.wait_until(lock, deadline, [&] { return arrivals_ > since_arrivals || wakes_ != wakes; });
  return arrivals_ > since_arrivals;
}

void KeyQueue::wake_all() {
  {
    std::lock_guard lock(mutex_);
    ++wakes_;
  }
  arrived_.notify_all();
}

}  // namespace fleet
