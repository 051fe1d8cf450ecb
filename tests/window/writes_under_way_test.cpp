// What a program that must end finds of a whole-file write under way: a
// write not yet renamed is given up and never replaces its target after,
// and one already renamed is reported in place though its folder's sync
// has not answered. Each case runs in a process of its own, since a
// give-up lasts for the rest of the process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/temporary_file.hpp"
#include "scratch_folder.hpp"

namespace fleet {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Which sync holds until the test lets it go: the temporary copy's, or the
// folder's after the rename; or the copy's is only slow.
enum class Stuck { SlowCopySync, CopySync, FolderSync };
std::atomic<Stuck> g_stuck{Stuck::SlowCopySync};
std::atomic<bool> g_held{false};
std::atomic<bool> g_released{false};

int held_sync(int fd) {
  struct stat info {};
  ::fstat(fd, &info);
  const Stuck here = S_ISDIR(info.st_mode) ? Stuck::FolderSync : Stuck::CopySync;
  if (here == Stuck::CopySync && g_stuck == Stuck::SlowCopySync) {
    g_held = true;
    std::this_thread::sleep_for(100ms);
  }
  if (here == g_stuck.load()) {
    g_held = true;
    while (!g_released) std::this_thread::sleep_for(5ms);
  }
  return ::fsync(fd);
}

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns the problems found, one per line.
std::string end_during_write(Stuck stuck, WritesLeft want_left, int want_error, const char* want_target) {
  std::string problems;
  auto fail = [&](const std::string& what) { problems += what + "\n"; };
  const testing::ScratchFolder scratch("under_way");
  const fs::path target = scratch.path() / "SAVE1";
  std::ofstream(target, std::ios::binary) << "old";
  g_stuck = stuck;
  replace_disk_sync_for_tests(held_sync);

  std::atomic<int> error{-1};
  std::thread writer([&] { error = write_whole_file(target, "new"); });
  for (int i = 0; i < 2000 && !g_held; ++i) std::this_thread::sleep_for(5ms);
  if (!g_held) fail("the write never reached its sync");
  // The program ends now: what does it say of the write?
  const WritesLeft left = wait_for_writes_under_way(std::chrono::steady_clock::now() + 200ms);
  if (left != want_left) fail("the program found " + std::to_string(int(left)));
  if (contents(target) != want_target) fail("at the end the target held " + contents(target));

  // The disk answers after all: what was said stays true.
  g_released = true;
  writer.join();
  if (error != want_error) fail("the write returned " + std::to_string(error.load()));
  if (contents(target) != want_target) fail("later the target held " + contents(target));
  for (const auto& entry : fs::directory_iterator(scratch.path()))
    if (entry.path() != target) fail(entry.path().string() + " was left behind");
  return problems;
}

TEST(WritesUnderWay, WhatAProgramAtItsEndSaysOfAWriteStaysTrue) {
  struct Case {
    const char* name;
    Stuck stuck;
    WritesLeft left;
    int error;  // what the write returns
    const char* target;
  };
  const Case cases[] = {
      {"finished in time", Stuck::SlowCopySync, WritesLeft::Finished, 0, "new"},
      {"copy never synced", Stuck::CopySync, WritesLeft::GivenUp, ECANCELED, "old"},
      {"renamed, folder not synced", Stuck::FolderSync, WritesLeft::NotSynced, 0, "new"},
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          const std::string problems = end_during_write(c.stuck, c.left, c.error, c.target);
          std::fputs(problems.c_str(), stderr);
          std::fflush(stderr);
          std::_Exit(problems.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
}  // namespace fleet
