// End to end: the runner as a process when things go wrong around it: an
// output that cannot be written whole, a key script that is no file or too
// large, standard error going into a pipe nobody reads, memory running out.
// Each is named on standard error, the exit status tells it, and no output
// is left half written under its own name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/runner_support.hpp"
#include "platform/address_sanitizer.hpp"

namespace fleet {
namespace {

namespace fs = std::filesystem;
using namespace fleet::testing;

// What the child gets beyond its arguments.
struct ChildSetup {
  rlim_t file_size_limit = RLIM_INFINITY;
  rlim_t memory_limit = RLIM_INFINITY;
  bool stderr_unread = false;  // standard error is a pipe whose reader has gone
};

// How a run ended: its exit status, or the signal that ended it.
using Ended = ProgramRun;

// Runs fleet-headless with `arguments`, its standard output and error in
// "stdout" and "stderr" in `dir` unless standard error goes nowhere.
Ended run_child(const fs::path& dir, const std::vector<std::string>& arguments,
                const ChildSetup& setup = {}) {
  int unread[2] = {-1, -1};
  if (setup.stderr_unread) {
    if (::pipe2(unread, O_CLOEXEC) != 0) return {};
    ::close(unread[0]);
  }
  const ProgramRun run =
      run_program(runner_command(arguments), {.stdout_file = dir / "stdout",
                                              .stderr_file = dir / "stderr",
                                              .stderr_fd = unread[1],
                                              .file_size_limit = setup.file_size_limit,
                                              .memory_limit = setup.memory_limit,
                                              // a run that hangs ends as a failure, not as a stuck test
                                              .time_limit_seconds = 60});
  if (setup.stderr_unread) ::close(unread[1]);
  return run;
}

// The files a run left in `dir` besides its standard output and error.
std::vector<std::string> files_left(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != "stdout" && name != "stderr") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

constexpr const char* kOutputFlags[] = {"--screen", "--text", "--state", "--sounds"};

TEST(RunnerOutputs, AnOutputThatCannotBeWrittenWholeIsNamedAndKeepsWhatItHeld) {
  // Each limit lies below what its output holds after the run, and above the
  // line that names it.
  const struct {
    const char* flag;
    rlim_t cut_at;
  } kCuts[] = {{"--screen", 2000}, {"--text", 2000}, {"--state", 2000}, {"--sounds", 500}};
  const ScratchFolder scratch = fresh_dir("runner_writes");
  const fs::path& dir = scratch.path();
  const std::string old = "what an earlier run wrote\n";
  for (const auto& cut : kCuts) {
    SCOPED_TRACE(cut.flag);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path out = dir / "out";
    write_file(out, old);
    const Ended ended = run_child(dir, {"--clock", "36000", "--keys", "space", cut.flag, out.string()},
                                  {.file_size_limit = cut.cut_at});
    EXPECT_EQ(ended.signal, 0);
    EXPECT_EQ(ended.exit_code, 1);
    EXPECT_EQ(read_file(dir / "stderr"),
              "fleet-headless: cannot write " + out.string() + ": File too large\n");
    const std::string left = read_file(out);
    EXPECT_TRUE(left == old) << "holds " << left.size() << " bytes";
    EXPECT_EQ(files_left(dir), std::vector<std::string>{"out"});  // no temporary copy stays
  }
  const struct {
    std::string flag, path, why;
  } kRefused[] = {
      {"--screen", "/dev/full", "No space left on device"},
      {"--text", "/dev/full", "No space left on device"},
      {"--state", "/dev/full", "No space left on device"},
      {"--sounds", "/dev/full", "No space left on device"},
      {"--text", dir.string(), "Is a directory"},
      {"--state", (dir / "no_folder" / "state.json").string(), "No such file or directory"},
  };
  for (const auto& refused : kRefused) {
    SCOPED_TRACE(refused.flag + " " + refused.path);
    const Ended ended = run_child(dir, {"--clock", "36000", "--keys", "space", refused.flag, refused.path});
    EXPECT_EQ(ended.exit_code, 1);
    EXPECT_EQ(read_file(dir / "stderr"),
              "fleet-headless: cannot write " + refused.path + ": " + refused.why + "\n");
  }
}

TEST(RunnerOutputs, EveryOutputIsTriedAndEachOneThatFailsIsNamed) {
  const ScratchFolder scratch = fresh_dir("runner_some_fail");
  const fs::path& dir = scratch.path();
  const fs::path state = dir / "no_folder" / "state.json";
  const Ended ended =
      run_child(dir, {"--clock", "36000", "--keys", "space", "--screen", "/dev/full", "--text",
                      (dir / "text.txt").string(), "--state", state.string(), "--sounds", "/dev/null"});
  EXPECT_EQ(ended.exit_code, 1);
  EXPECT_EQ(read_file(dir / "stderr"),
            "fleet-headless: cannot write /dev/full: No space left on device\n"
            "fleet-headless: cannot write " +
                state.string() + ": No such file or directory\n");
  EXPECT_EQ(lines_of(read_file(dir / "text.txt")).size(), 30u);
  EXPECT_EQ(files_left(dir), std::vector<std::string>{"text.txt"});
}

// Writing through a temporary copy must not turn a link into a file of its
// own: the file the link names gets the output.
TEST(RunnerOutputs, AnOutputReplacesTheOldOneAndALinkStillNamesItsFile) {
  const ScratchFolder scratch = fresh_dir("runner_replace");
  const fs::path& dir = scratch.path();
  fs::create_directories(dir / "elsewhere");
  write_file(dir / "elsewhere" / "text.txt", "old\n");
  fs::create_symlink(dir / "elsewhere" / "text.txt", dir / "link.txt");
  write_file(dir / "state.json", "old\n");
  const Ended ended = run_child(dir, {"--clock", "36000", "--keys", "space", "--text",
                                      (dir / "link.txt").string(), "--state", (dir / "state.json").string()});
  EXPECT_EQ(ended.exit_code, 0);
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
  EXPECT_EQ(lines_of(read_file(dir / "elsewhere" / "text.txt")).size(), 30u);
  EXPECT_TRUE(read_file(dir / "state.json").starts_with("{"));
  EXPECT_EQ(files_left(dir), (std::vector<std::string>{"elsewhere", "link.txt", "state.json"}));
  EXPECT_EQ(files_left(dir / "elsewhere"), std::vector<std::string>{"text.txt"});
}

TEST(RunnerKeyScript, OnlyARegularFileOfAtMost16MiBIsRead) {
  const ScratchFolder scratch = fresh_dir("runner_key_files");
  const fs::path& dir = scratch.path();
  constexpr size_t kCap = size_t{16} << 20;
  // The same script, blank-padded to the cap and one byte past it.
  std::string script = "space";
  script.resize(kCap, ' ');
  write_file(dir / "at_cap", script);
  write_file(dir / "past_cap", script + " ");
  fs::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);  // no writer: must not hang the open

  const struct {
    fs::path path;
    std::string why;
  } kRefused[] = {
      {dir / "folder", "not a regular file"}, {dir / "fifo", "not a regular file"},
      {"/dev/zero", "not a regular file"},    {dir / "past_cap", "larger than 16 MiB"},
      {dir / "missing", "not found"},
  };
  for (const auto& refused : kRefused) {
    SCOPED_TRACE(refused.path);
    const Ended ended = run_child(dir, {"--clock", "36000", "--keys", "@" + refused.path.string()});
    EXPECT_EQ(ended.exit_code, 2);
    // The usage follows the line.
    const std::string said = read_file(dir / "stderr");
    EXPECT_TRUE(said.starts_with("fleet-headless: cannot read the key script " + refused.path.string() +
                                 ": " + refused.why + "\n"))
        << said;
  }
  const Ended at_cap = run_child(dir, {"--clock", "36000", "--keys", "@" + (dir / "at_cap").string(),
                                       "--text", (dir / "text.txt").string()});
  EXPECT_EQ(at_cap.exit_code, 0) << read_file(dir / "stderr");
  EXPECT_EQ(lines_of(read_file(dir / "text.txt")).size(), 30u);
}

// The run's notices, its failures and its usage all go to standard error;
// with no one reading it they are lost, and the run ends as it would have.
TEST(RunnerStandardError, AReaderThatHasGoneStopsNothing) {
  const ScratchFolder scratch = fresh_dir("runner_unread");
  const fs::path& dir = scratch.path();
  const fs::path empty_data = dir / "empty_data";  // every file missing: boxes and notices
  fs::create_directory(empty_data);
  const fs::path text = dir / "text.txt";
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    int exit_code;
    bool text_written;
  } kRuns[] = {
      {"notices and boxes",
       {"--clock", "36000", "--data", empty_data.string(), "--keys", "box:yes box:yes space", "--text",
        text.string()},
       0,
       true},
      {"a failed output",
       {"--clock", "36000", "--keys", "space", "--screen", "/dev/full", "--text", text.string()},
       1,
       true},
      {"bad arguments", {"--clock", "noon", "--keys", "space", "--text", text.string()}, 2, false},
  };
  for (const auto& run : kRuns) {
    SCOPED_TRACE(run.what);
    fs::remove(text);
    const Ended ended = run_child(dir, run.arguments, {.stderr_unread = true});
    EXPECT_EQ(ended.signal, 0);
    EXPECT_EQ(ended.exit_code, run.exit_code);
    EXPECT_EQ(fs::exists(text), run.text_written);
  }
}

TEST(RunnerMemory, RunningOutIsAnExitNotAnAbort) {
#ifdef FLEET_ADDRESS_SANITIZER
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#endif
  const ScratchFolder scratch = fresh_dir("runner_memory");
  const fs::path& dir = scratch.path();
  // A typed text of almost 16 MiB, held once as read and once as its token,
  // cannot fit in 24 MiB of address space.
  write_file(dir / "typed", "\"" + std::string((size_t{16} << 20) - 2, 'a') + "\"");
  const Ended ended = run_child(
      dir,
      {"--clock", "36000", "--keys", "@" + (dir / "typed").string(), "--text", (dir / "text.txt").string()},
      {.memory_limit = rlim_t{24} << 20});
  EXPECT_EQ(ended.signal, 0);
  EXPECT_EQ(ended.exit_code, 1);
  EXPECT_EQ(read_file(dir / "stderr"), "fleet-headless: out of memory\n");
  EXPECT_FALSE(fs::exists(dir / "text.txt"));
}

}  // namespace
}  // namespace fleet
