// The waker's X connection against a window that is already gone: its
// errors end nothing, and every other connection's errors still do.
#include "platform/window/expose_waker.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "x_session.hpp"

// clang-format off
// Xlib.h last: its macro None would rename a type of gtest's.
#include <X11/Xlib.h>
// clang-format on

namespace fleet {
namespace {

enum class Fault { WakeAfterTheWindowWent, OtherConnectionsBadWindow };

// Runs in a process of its own: Xlib's own handler ends the process with
// status 1 on an error. Returns what the process would have returned.
int wake_a_window_that_went(Fault fault) {
  xtest::Xvfb x(64, 64);
  if (!x.ok()) return 99;
  Display* owner = XOpenDisplay(x.display().c_str());
  if (!owner) return 98;
  const Window window = XCreateSimpleWindow(owner, DefaultRootWindow(owner), 0, 0, 16, 16, 0, 0, 0);
  XSync(owner, False);
  {
    ExposeWaker waker(x.display(), window);
    if (!waker.ok()) return 97;
    waker.wake();
    XDestroyWindow(owner, window);
    XSync(owner, False);
    if (fault == Fault::WakeAfterTheWindowWent) {
      // As when the close crossed a wake already on its way.
      waker.wake();
      waker.wake();
    } else {
      XMapWindow(owner, window);
      XSync(owner, False);
    }
    waker.disable();
  }
  XCloseDisplay(owner);
  return 0;
}

TEST(ExposeWaker, ErrorsOnItsOwnConnectionEndNothingAndOthersGoWhereTheyWent) {
  if (xtest::find_program("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(wake_a_window_that_went(Fault::WakeAfterTheWindowWent)),
              ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(std::_Exit(wake_a_window_that_went(Fault::OtherConnectionsBadWindow)),
              ::testing::ExitedWithCode(1), "BadWindow");
}

}  // namespace
}  // namespace fleet
