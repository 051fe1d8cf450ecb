/*
 * Supplies what the window tests need from outside the program under test: it starts and reaps
 * child processes, brings up a private Xvfb that reports its own display number through a pipe,
 * runs X tools with DISPLAY set, and reads the screen, window positions and close requests over an
 * Xlib connection. ChildProcess keeps the exit status once waitpid has reaped the child, so
 * running, wait_exit and terminate agree afterwards. Xvfb owns its server as a ChildProcess, so
 * the server ends when the object goes. Screenshots hold 0x00RRGGBB pixels, which mismatches
 * compares with a 640x480 picture and save_png writes out.
 */
#include "x_session.hpp"

#include <X11/Xlib.h>
// Xlib.h first: Xutil.h needs its types.
#include <X11/Xutil.h>
#include <fcntl.h>
#include <lodepng.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "run_program.hpp"

namespace fleet::xtest {

using Clock = std::chrono::steady_clock;

namespace {
// The tests talk to the X server from a second thread while the window runs
// on the main one.
const bool kXThreads = XInitThreads() != 0;
}  // namespace

std::string find_program(const std::string& name) { return testing::find_program(name); }

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env,
                           const std::string& cwd, const std::string& log_path, int pass_fd, int as_fd) {
  pid_ = testing::start_program(argv, {.stdout_file = log_path,
                                       .stderr_file = log_path,
                                       .environment = extra_env,
                                       .working_folder = cwd,
                                       .pass_fd = pass_fd,
                                       .as_fd = as_fd,
                                       // never outlive the test, even when it crashes
                                       .end_with_test = true});
}

ChildProcess::~ChildProcess() { terminate(); }

bool ChildProcess::running() {
  // A stored status means the child was already reaped, so waitpid is not called on a pid that may
  // no longer be ours.
  if (pid_ <= 0 || status_) return false;
  int st = 0;
  // With WNOHANG, 0 means still running and pid_ means reaped now; -1 returns false and leaves no
  // status.
  const pid_t r = waitpid(pid_, &st, WNOHANG);
  if (r == pid_) {
    // A child ended by SIGTERM (15) is recorded as 143.
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return false;
  }
  return r == 0;
}

// Polls every 20 ms; a child that never started returns nothing at once.
std::optional<int> ChildProcess::wait_exit(double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (running()) {
    if (Clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return status_;
}

// SIGTERM first with five seconds to exit, then SIGKILL and a blocking reap, recorded as 137.
void ChildProcess::terminate() {
  if (!running()) return;
  kill(pid_, SIGTERM);
  if (wait_exit(5.0)) return;
  kill(pid_, SIGKILL);
  int st = 0;
  waitpid(pid_, &st, 0);
  status_ = 128 + SIGKILL;
}

Xvfb::Xvfb(int width, int height) {
  const std::string program = find_program("Xvfb");
  if (program.empty()) {
    error_ = "Xvfb is not installed";
    return;
  }
  int fds[2];
  // The write end is handed to Xvfb as descriptor 3 through pass_fd and as_fd, matching
  // "-displayfd 3".
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error_ = "no pipe";
    return;
  }
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // -displayfd: the server takes a free display number and tells it here.
  server_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{program, "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp",
                               "-noreset", "+extension", "GLX"},
      std::vector<std::string>{}, "", "/dev/null", fds[1], 3);
  // Our copy of the write end is closed so that read returns 0 once the server closes or dies.
  close(fds[1]);
  std::string number;
  const auto end = Clock::now() + std::chrono::seconds(20);
  // Reads one byte at a time until a newline, for up to 20 seconds, stopping early if the server
  // exits with nothing to read; "1\n" gives display ":1".
  while (Clock::now() < end) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) > 0) {
      char c;
      const ssize_t n = read(fds[0], &c, 1);
      if (n <= 0) break;
      if (c == '\n') break;
      number += c;
    } else if (!server_->running()) {
      break;
    }
  }
  close(fds[0]);
  if (number.empty()) {
    error_ = "Xvfb did not start";
    // Destroying the ChildProcess ends and reaps a server that never reported.
    server_.reset();
    return;
  }
  display_ = ":" + number;
}

Xvfb::~Xvfb() { server_.reset(); }

void Xvfb::kill_server() {
  if (!server_ || !server_->running()) return;
  // No SIGTERM grace here, then a reap so the status is recorded.
  kill(server_->pid(), SIGKILL);
  server_->wait_exit(5.0);
}

std::string run(const std::string& display, const std::vector<std::string>& argv, int* status,
                unsigned time_limit_seconds) {
  const testing::ProgramRun ran =
      testing::run_program_for_output(argv, {.stderr_file = "/dev/null",
                                             .environment = {"DISPLAY=" + display},
                                             .time_limit_seconds = time_limit_seconds});
  if (status) *status = ran.exit_code;
  return ran.output;
}

XConnection::XConnection(const std::string& display) { display_ = XOpenDisplay(display.c_str()); }

XConnection::~XConnection() {
  if (display_) XCloseDisplay(display_);
}

// The whole root window is read at once with XGetImage.
Screenshot XConnection::screenshot() {
  Screenshot shot;
  if (!display_) return shot;
  const Window root = DefaultRootWindow(display_);
  XWindowAttributes attr;
  XGetWindowAttributes(display_, root, &attr);
  XImage* image =
      XGetImage(display_, root, 0, 0, unsigned(attr.width), unsigned(attr.height), AllPlanes, ZPixmap);
  if (!image) return shot;
  shot.width = attr.width;
  shot.height = attr.height;
  shot.rgb.resize(std::size_t(shot.width) * std::size_t(shot.height));
  // Scales a masked field to 0..255: for mask 0xF800, shift is 11 and max 31, so field 16 gives
  // 16*255/31 = 131.
  auto channel = [](unsigned long pixel, unsigned long mask) -> uint32_t {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long max = mask >> shift;
    return uint32_t(((pixel & mask) >> shift) * 255 / max);
  };
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      shot.rgb[std::size_t(y) * std::size_t(shot.width) + std::size_t(x)] =
          channel(p, image->red_mask) << 16 | channel(p, image->green_mask) << 8 |
          channel(p, image->blue_mask);
    }
  XDestroyImage(image);
  return shot;
}

std::optional<Geometry> XConnection::geometry(unsigned long window) {
  if (!display_) return std::nullopt;
  XWindowAttributes attr;
  if (!XGetWindowAttributes(display_, window, &attr)) return std::nullopt;
  Geometry g;
  Window child;
  // Translating (0,0) to the root window gives the window's position on the screen.
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &g.x, &g.y, &child);
  g.width = attr.width;
  g.height = attr.height;
  return g;
}

// The same ClientMessage a window manager sends, carrying WM_DELETE_WINDOW.
void XConnection::close_window(unsigned long window) {
  if (!display_) return;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window;
  ev.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &ev);
  // Flushed at once, since nothing else on this connection may flush it.
  XFlush(display_);
}

unsigned long find_window(const std::string& display, const std::string& title, double seconds) {
  // The title is anchored with ^ and $ for a whole-title match; --sync waits for the window.
  const std::string out =
      run(display, {"xdotool", "search", "--sync", "--onlyvisible", "--name", "^" + title + "$"}, nullptr,
          unsigned(std::max(1.0, seconds + 0.5)));
  // Parses the first window id; empty output gives 0.
  return std::strtoul(out.c_str(), nullptr, 10);
}

void save_png(const Screenshot& shot, const std::string& path) {
  std::vector<unsigned char> rgba(shot.rgb.size() * 4);
  for (std::size_t i = 0; i < shot.rgb.size(); ++i) {
    rgba[i * 4] = uint8_t(shot.rgb[i] >> 16);
    rgba[i * 4 + 1] = uint8_t(shot.rgb[i] >> 8);
    rgba[i * 4 + 2] = uint8_t(shot.rgb[i]);
    rgba[i * 4 + 3] = 255;
  }
  lodepng::encode(path, rgba, unsigned(shot.width), unsigned(shot.height));
}

// A misplaced or wrongly sized picture counts all 307200 pixels as wrong.
int mismatches(const Screenshot& shot, int x0, int y0, const std::vector<uint32_t>& expected, int tolerance) {
  // Without a window manager a full-screen window may hang a pixel past the
  // screen's edge: only what is on the screen is compared.
  if (expected.size() != 640u * 480u || x0 < -8 || y0 < -8 || x0 + 640 > shot.width + 8 ||
      y0 + 480 > shot.height + 8)
    return 640 * 480;
  int bad = 0;
  // Both loops clip to the screen: with x0 = -1, column 0 of the picture is skipped.
  for (int y = std::max(0, -y0); y < 480 && y0 + y < shot.height; ++y)
    for (int x = std::max(0, -x0); x < 640 && x0 + x < shot.width; ++x) {
      const uint32_t a = shot.at(x0 + x, y0 + y);
      const uint32_t want = expected[std::size_t(y) * 640 + std::size_t(x)];
      // A kAnyPixel top byte marks a pixel the test does not check.
      if ((want & 0xFF000000u) == kAnyPixel) continue;
      const uint32_t b = want & 0xFFFFFFu;
      // One channel past the tolerance makes the pixel count once.
      for (int s = 0; s < 24; s += 8)
        if (std::abs(int((a >> s) & 255) - int((b >> s) & 255)) > tolerance) {
          ++bad;
          break;
        }
    }
  return bad;
}

}  // namespace fleet::xtest
