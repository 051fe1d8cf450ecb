// The desktop program fills closed standard descriptors before it opens
// anything else.
#include "platform/window/standard_descriptors.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace fleet {
namespace {

// A descriptor counts as /dev/null when it is a character device with the same device number as
// /dev/null.
bool is_dev_null(int fd) {
  struct stat st {
  }, null{};
  return fstat(fd, &st) == 0 && stat("/dev/null", &null) == 0 && S_ISCHR(st.st_mode) &&
         st.st_rdev == null.st_rdev;
}

TEST(StandardDescriptors, ClosedOnesGetDevNullAndOpenOnesAreLeftAlone) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<std::vector<int>> closed_sets = {{2}, {0}, {1}, {0, 2}, {0, 1, 2}};
  for (const auto& closed : closed_sets) {
    // Each set runs in a process of its own, since it closes this process's real standard
    // descriptors. All three first point at one pipe, so every descriptor left open must keep the
    // pipe's inode, and each closed one must become /dev/null. Exit codes 3 to 6 tell which step
    // went wrong.
    EXPECT_EXIT(
        {
          // An open descriptor keeps what it was: here a pipe on every one.
          int pipe_fds[2];
          if (pipe(pipe_fds) != 0) std::_Exit(3);
          for (int fd = 0; fd <= 2; ++fd) dup2(pipe_fds[1], fd);
          struct stat pipe_st {};
          fstat(pipe_fds[1], &pipe_st);
          for (int fd : closed) close(fd);
          if (!open_missing_standard_descriptors()) std::_Exit(4);
          for (int fd = 0; fd <= 2; ++fd) {
            bool was_closed = false;
            for (int c : closed) was_closed |= c == fd;
            struct stat st {};
            if (fstat(fd, &st) != 0) std::_Exit(5);
            if (was_closed ? !is_dev_null(fd) : st.st_ino != pipe_st.st_ino) std::_Exit(6);
          }
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "")
        << "closed:" << ::testing::PrintToString(closed);
  }
}

}  // namespace
}  // namespace fleet
