// Resident memory measured in a child process that does one thing, for
// the benchmarks of what holding sounds costs.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace fleet {

// Resident memory now and at its highest, from the kernel's own count; and
// that of the process's own children (its decoders), as `what` left it
// in children_kb while its work was alive.
struct Resident {
  long now_kb = 0;
  long peak_kb = 0;
  long children_kb = 0;
  long with_children_kb() const { return now_kb + children_kb; }
};

inline long children_kb = 0;

// The resident memory of every child of this process, now.
inline long children_resident_kb() {
  long total = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream children(task.path() / "children");
    for (long pid; children >> pid;) {
      std::ifstream status("/proc/" + std::to_string(pid) + "/status");
      for (std::string key; status >> key;)
        if (key == "VmRSS:") {
          long kb = 0;
          status >> kb;
          total += kb;
        }
    }
  }
  return total;
}

inline Resident resident_status() {
  std::ifstream status("/proc/self/status");
  Resident r;
  for (std::string key; status >> key;) {
    if (key == "VmRSS:") status >> r.now_kb;
    if (key == "VmHWM:") status >> r.peak_kb;
  }
  return r;
}

// Runs `what` in a child process and gives its resident memory afterwards,
// so that each figure is that of a program which did only that: an
// allocator warmed up by an earlier case would hide what a player's program
// holds.
template <class What>
std::optional<Resident> resident_after(What what) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    what();
    Resident r = resident_status();
    r.children_kb = children_kb;
    const bool sent = write(pipe_ends[1], &r, sizeof r) == ssize_t(sizeof r);
    _exit(sent ? 0 : 1);
  }
  close(pipe_ends[1]);
  Resident r;
  const bool got = child > 0 && read(pipe_ends[0], &r, sizeof r) == ssize_t(sizeof r);
  close(pipe_ends[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return r;
}

}  // namespace fleet
