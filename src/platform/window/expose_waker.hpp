// Wakes the window's event loop from the game thread: a synthetic Expose
// sent through an X connection of its own makes freeglut redraw, and the
// redraw takes the new frame. Without it the loop would have to look every
// frame, waking a sleeping program sixty times a second.
#pragma once

#include <mutex>
#include <string>

struct _XDisplay;

namespace fleet {

class ExposeWaker {
 public:
  // Opens its own connection to `display_name` for waking `window`, which
  // another connection created.
  ExposeWaker(const std::string& display_name, unsigned long window);
  ~ExposeWaker();
  ExposeWaker(const ExposeWaker&) = delete;
  ExposeWaker& operator=(const ExposeWaker&) = delete;
  bool ok() const { return display_ != nullptr; }

  // From any thread; the connection is used under the lock only.
  void wake();

  // Before the window goes; no wake is sent after it. The window is
  // destroyed through its own connection, which the server does not order
  // against this one: the round trip here makes the server handle every
  // wake already sent before anything asked through the other connection
  // afterwards.
  void disable();

 private:
  ::_XDisplay* display_ = nullptr;
  unsigned long window_ = 0;
  std::mutex mutex_;
  bool enabled_ = true;
};

}  // namespace fleet
