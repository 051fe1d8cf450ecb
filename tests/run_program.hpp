// Starting a program from a test. The program gets its arguments as a list,
// straight through execve, never as a command line for a shell: no path or
// argument needs quoting, whatever it holds (an apostrophe, a double quote,
// a dollar sign, a blank, letters outside ASCII), so the suite runs from a
// clone in any folder. Its standard streams are set up with dup2 in the
// child, never by a shell's redirections.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace fleet::testing {

// What a started program gets besides its arguments.
struct ProgramSetup {
  // Files its standard output and error go to, made or emptied first; both
  // may name the same file. Empty: the test's own. Standard input is always
  // /dev/null: no test types at a program.
  std::filesystem::path stdout_file{}, stderr_file{};
  // A descriptor its standard error goes to instead of a file (a pipe).
  int stderr_fd = -1;
  // NAME=VALUE entries added to the test's environment, or replacing the
  // entry of that name.
  std::vector<std::string> environment{};
  // Where it starts; empty: where the test runs.
  std::filesystem::path working_folder{};
  // Limits; over the file size limit a write fails with EFBIG instead of
  // the signal ending the program.
  rlim_t file_size_limit = RLIM_INFINITY;
  rlim_t memory_limit = RLIM_INFINITY;
  // A descriptor of the test's handed on under the number `as_fd`.
  int pass_fd = -1, as_fd = -1;
  // SIGALRM ends the program after this many seconds (0: never), so a hang
  // fails the test instead of stalling it.
  unsigned time_limit_seconds = 0;
  // The program gets SIGTERM when the test's process dies (a server that
  // must not outlive a crashed test).
  bool end_with_test = false;
};

// How a program ended.
struct ProgramRun {
  int exit_code = -1;  // -1 when a signal ended it or it never started
  int signal = 0;
  std::string output;  // its standard output, when run_program_for_output ran it
};

// The full path of a program on PATH, or "" when it is not installed.
inline std::string find_program(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// Starts argv[0] (a path, or a name looked up on PATH) with `argv`. Returns
// the child's process number, or -1. When `output_pipe` is given, the
// child's standard output goes into a pipe whose reading end it receives.
inline pid_t start_program(const std::vector<std::string>& argv, const ProgramSetup& setup = {},
                           int* output_pipe = nullptr) {
  if (argv.empty()) return -1;
  // Everything the child needs is made before fork: after it, only
  // async-signal-safe calls may be made.
  const std::string program = find_program(argv[0]);
  if (program.empty()) return -1;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    bool replaced = false;
    for (const std::string& x : setup.environment)
      if (entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), setup.environment.begin(), setup.environment.end());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (std::string& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);

  auto open_output = [](const std::filesystem::path& file) {
    return file.empty() ? -1 : ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  };
  const int out = open_output(setup.stdout_file);
  const int err = setup.stderr_fd >= 0                                 ? -1
                  : setup.stderr_file.empty()                          ? -1
                  : setup.stderr_file == setup.stdout_file && out >= 0 ? out
                                                                       : open_output(setup.stderr_file);
  const int null_in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  int pipe_ends[2] = {-1, -1};
  if (output_pipe && ::pipe2(pipe_ends, O_CLOEXEC) != 0) return -1;
  const pid_t parent = ::getpid();

  const pid_t child = ::fork();
  if (child == 0) {
    if (setup.end_with_test) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != parent) ::_exit(125);
    }
    ::signal(SIGPIPE, SIG_DFL);
    if (setup.file_size_limit != RLIM_INFINITY) ::signal(SIGXFSZ, SIG_IGN);
    const rlimit file_size{setup.file_size_limit, setup.file_size_limit};
    const rlimit memory{setup.memory_limit, setup.memory_limit};
    if (setup.file_size_limit != RLIM_INFINITY) ::setrlimit(RLIMIT_FSIZE, &file_size);
    if (setup.memory_limit != RLIM_INFINITY) ::setrlimit(RLIMIT_AS, &memory);
    if (null_in >= 0) ::dup2(null_in, 0);
    if (output_pipe)
      ::dup2(pipe_ends[1], 1);
    else if (out >= 0)
      ::dup2(out, 1);
    if (setup.stderr_fd >= 0)
      ::dup2(setup.stderr_fd, 2);
    else if (err >= 0)
      ::dup2(err, 2);
    if (setup.pass_fd >= 0 && setup.as_fd >= 0) {
      if (setup.pass_fd == setup.as_fd)
        ::fcntl(setup.as_fd, F_SETFD, 0);
      else
        ::dup2(setup.pass_fd, setup.as_fd);  // the copy is not closed on exec
    }
    if (!setup.working_folder.empty() && ::chdir(setup.working_folder.c_str()) != 0) ::_exit(126);
    if (setup.time_limit_seconds > 0) ::alarm(setup.time_limit_seconds);
    ::execve(program.c_str(), argp.data(), envp.data());
    ::_exit(127);
  }
  for (const int fd : {out, err == out ? -1 : err, null_in, pipe_ends[1]})
    if (fd >= 0) ::close(fd);
  if (output_pipe) {
    if (child < 0) {
      ::close(pipe_ends[0]);
      pipe_ends[0] = -1;
    }
    *output_pipe = pipe_ends[0];
  }
  return child;
}

// Waits for a started program to end.
inline ProgramRun wait_program(pid_t child) {
  ProgramRun run;
  int status = 0;
  if (child <= 0) return run;
  pid_t got;
  do got = ::waitpid(child, &status, 0);
  while (got < 0 && errno == EINTR);
  if (got != child) return run;
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  return run;
}

// Runs a program to its end.
inline ProgramRun run_program(const std::vector<std::string>& argv, const ProgramSetup& setup = {}) {
  return wait_program(start_program(argv, setup));
}

// Runs a program to its end and keeps what it wrote on standard output.
inline ProgramRun run_program_for_output(const std::vector<std::string>& argv,
                                         const ProgramSetup& setup = {}) {
  int from = -1;
  const pid_t child = start_program(argv, setup, &from);
  std::string output;
  if (from >= 0) {
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(from, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      output.append(buffer, size_t(got));
    }
    ::close(from);
  }
  ProgramRun run = wait_program(child);
  run.output = std::move(output);
  return run;
}

}  // namespace fleet::testing
