// Test tooling for the window tests: a private Xvfb server, child processes,
// screenshots and window control through Xlib.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace fleet::xtest {

// The full path of a program on PATH, or "" when it is not installed.
std::string find_program(const std::string& name);

// Whether the X tools the desktop tests drive are installed; `missing`
// names the first that is not.
inline bool have_tools(std::string& missing) {
  for (const char* tool : {"Xvfb", "xdotool"})
    if (find_program(tool).empty()) {
      missing = tool;
      return false;
    }
  return true;
}

// A child process that is always ended and reaped by the time the object goes.
class ChildProcess {
 public:
  // `extra_env` entries are NAME=VALUE, added to (or replacing in) this
  // process's environment. Standard output and error go to `log_path`.
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env,
               const std::string& cwd, const std::string& log_path, int pass_fd = -1, int as_fd = -1);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool started() const { return pid_ > 0; }
  bool running();
  // The exit status (128 + signal for a signal), or nothing when it still
  // runs after `seconds`.
  std::optional<int> wait_exit(double seconds);
  void terminate();

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Xvfb on a display number it picks itself, stopped with the object.
class Xvfb {
 public:
  Xvfb(int width, int height);
  ~Xvfb();
  bool ok() const { return !display_.empty(); }
  const std::string& display() const { return display_; }
  std::string error() const { return error_; }
  // Ends the server at once, as a crash or a log-out would: every client's
  // connection breaks.
  void kill_server();

 private:
  std::unique_ptr<ChildProcess> server_;
  std::string display_;
  std::string error_;
};

// Runs a program (argv[0] looked up on PATH) with DISPLAY set; returns its
// standard output. A program still running after `time_limit_seconds` (0:
// no limit) is ended with SIGALRM.
std::string run(const std::string& display, const std::vector<std::string>& argv, int* status = nullptr,
                unsigned time_limit_seconds = 0);

struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;  // 0x00RRGGBB
  uint32_t at(int x, int y) const { return rgb[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

struct Geometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class XConnection {
 public:
  explicit XConnection(const std::string& display);
  ~XConnection();
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;
  bool ok() const { return display_ != nullptr; }

  Screenshot screenshot();
  std::optional<Geometry> geometry(unsigned long window);
  // Asks the window to close as a window manager's close button does.
  void close_window(unsigned long window);

 private:
  ::_XDisplay* display_ = nullptr;
};

// The window of the given title, waiting up to `seconds` for it; 0 if none.
unsigned long find_window(const std::string& display, const std::string& title, double seconds);

// Writes the screenshot as a PNG (to look at after a failure).
void save_png(const Screenshot& shot, const std::string& path);

// How many pixels of the 640x480 `expected` (0x00RRGGBB) differ from the
// screenshot at (x0, y0) by more than `tolerance` in any channel; a few
// pixels off the screen's edge are not counted.
// An expected pixel with this top byte matches anything.
inline constexpr uint32_t kAnyPixel = 0xA5000000u;

int mismatches(const Screenshot& shot, int x0, int y0, const std::vector<uint32_t>& expected,
               int tolerance = 2);

}  // namespace fleet::xtest
