// A thread whose stack is a size we choose, not whatever the process's
// stack limit makes the default (that limit can be anything a player's
// shell sets). The sound threads need it: libvorbis keeps tables on the
// stack of the thread that decodes.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>

namespace fleet {

class SizedThread {
 public:
  SizedThread() = default;
  // Throws std::system_error when the thread cannot be started, as
  // std::thread does.
  SizedThread(std::size_t stack_bytes, std::function<void()> body);
  SizedThread(SizedThread&& other) noexcept;
  SizedThread& operator=(SizedThread&& other) noexcept;
  SizedThread(const SizedThread&) = delete;
  SizedThread& operator=(const SizedThread&) = delete;
  // A thread must be joined before it is destroyed, as with std::thread.
  ~SizedThread();

  bool joinable() const { return started_; }
  void join();

 private:
  pthread_t thread_{};
  bool started_ = false;
};

}  // namespace fleet
