#include "platform/window/expose_waker.hpp"

#include <X11/Xlib.h>

#include <atomic>

namespace fleet {

namespace {

// Xlib's error handler is one for the whole process. An error on a waker's
// connection (a wake that met its window already gone) costs nothing and
// must not end the program, as Xlib's own handler would; every other
// connection's errors go where they went before.
std::atomic<Display*> g_waker_display{nullptr};
XErrorHandler g_previous_handler = nullptr;

int on_x_error(Display* display, XErrorEvent* error) {
  if (display == g_waker_display.load()) return 0;
  return g_previous_handler ? g_previous_handler(display, error) : 0;
}

}  // namespace

ExposeWaker::ExposeWaker(const std::string& display_name, unsigned long window) : window_(window) {
  if (window_ == 0) return;
  display_ = XOpenDisplay(display_name.c_str());
  if (!display_) return;
  g_waker_display = display_;
  g_previous_handler = XSetErrorHandler(on_x_error);
}

ExposeWaker::~ExposeWaker() {
  if (!display_) return;
  XCloseDisplay(display_);
  XSetErrorHandler(g_previous_handler);
  g_waker_display = nullptr;
}

void ExposeWaker::wake() {
  std::lock_guard lock(mutex_);
  if (!enabled_ || !display_) return;
  XEvent ev{};
  ev.xexpose.type = Expose;
  ev.xexpose.window = window_;
  ev.xexpose.width = 1;
  ev.xexpose.height = 1;
  ev.xexpose.count = 0;
  XSendEvent(display_, window_, False, NoEventMask, &ev);
  XFlush(display_);
}

void ExposeWaker::disable() {
  std::lock_guard lock(mutex_);
  if (!enabled_) return;
  enabled_ = false;
  if (display_) XSync(display_, False);
}

}  // namespace fleet
