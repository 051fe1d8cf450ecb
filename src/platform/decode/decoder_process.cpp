#include "platform/decode/decoder_process.hpp"

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <pthread.h>
#include <seccomp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "platform/address_sanitizer.hpp"
#include "platform/data_read.hpp"

extern char** environ;

namespace fleet {

namespace {

// The argument that makes this program a decoder child, and the descriptor
// its socket to the game is given as.
constexpr const char* kChildMarker = "--fleet-decoder-child";
constexpr int kChildSocket = 3;

// A child nobody has asked anything of for this long is ended and reaped:
// long enough to serve a run of requests (start-up's, or a screen's
// pictures) without starting again, short enough that start-up's children
// are gone soon after its work is done. A child whose game no longer
// minds it ends by itself a little later.
constexpr auto kIdleChildLife = std::chrono::milliseconds(1000);
constexpr int kChildIdleMilliseconds = 5000;
// What a child may never lift: its address space, which the costliest
// picture and sound the header checks take fit in with room to spare (the
// program's own libraries take about a fifth of it), and a processor
// backstop over its whole life behind the game's watchdog of each request;
// a music stream uses a few seconds of it an hour.
constexpr rlim_t kChildAddressSpace = rlim_t{512} << 20;
constexpr rlim_t kChildProcessorSeconds = 600;

constexpr uint32_t kRequestMark = 0x464C4443;  // "CDLF"
struct RequestHeader {
  uint32_t mark = kRequestMark;
  uint32_t kind = 0;
  int64_t arg = 0;
  uint64_t size = 0;
};

// The most one reply may hold: a picture's kept page is 1.2 MB and the
// longest sound held whole a few MB, so more is not an answer.
constexpr uint32_t kLargestReply = 32u << 20;
// How often a waiting request looks at its child's clock and its cancel.
constexpr int kWatchMilliseconds = 20;
// The longest a child may take to start, under any load.
constexpr auto kChildStart = std::chrono::seconds(10);

constexpr std::size_t kMostServices = 64;
std::array<DecoderService, kMostServices>
    g_services{};  // constant-initialised: filled before any constructor runs

// ---- the child ----

bool read_all(int fd, void* data, std::size_t size) {
  auto* p = static_cast<uint8_t*>(data);
  while (size > 0) {
    const ssize_t got = read(fd, p, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    size -= std::size_t(got);
  }
  return true;
}

bool write_all(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t put = write(fd, p, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    size -= std::size_t(put);
  }
  return true;
}

// Everything a decoder needs once the file's bytes are in memory, and
// nothing that reaches outside the process. Anything else kills it.
void confine(int socket) {
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_KILL_PROCESS);
  if (!filter) _exit(5);
  const auto allow = [&](int call) { seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0); };
  for (int call : {SCMP_SYS(mmap), SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(brk), SCMP_SYS(madvise),
                   SCMP_SYS(mprotect), SCMP_SYS(futex), SCMP_SYS(exit), SCMP_SYS(exit_group),
                   SCMP_SYS(rt_sigreturn), SCMP_SYS(rt_sigprocmask), SCMP_SYS(clock_gettime),
                   SCMP_SYS(gettimeofday), SCMP_SYS(poll), SCMP_SYS(ppoll), SCMP_SYS(getpid),
                   SCMP_SYS(gettid), SCMP_SYS(sched_yield), SCMP_SYS(getrandom), SCMP_SYS(restart_syscall),
                   // qsort() asks how much memory the machine has
                   SCMP_SYS(sysinfo)})
    allow(call);
  seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(read), 1, SCMP_A0(SCMP_CMP_EQ, uint64_t(socket)));
  seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(write), 1, SCMP_A0(SCMP_CMP_EQ, uint64_t(socket)));
  // Sanitizer reports, and abort() on itself alone.
  seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(write), 1, SCMP_A0(SCMP_CMP_EQ, uint64_t(STDERR_FILENO)));
  seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 1, SCMP_A0(SCMP_CMP_EQ, uint64_t(getpid())));
  // AddressSanitizer asks where the signal stack is (setting none) when a
  // decoder leaves a function by longjmp, as libpng and libjpeg do on errors.
  seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(sigaltstack), 1, SCMP_A0(SCMP_CMP_EQ, 0));
  if (seccomp_load(filter) != 0) _exit(5);
  seccomp_release(filter);
}

void limit(int resource, rlim_t value) {
  const rlimit bound{value, value};
  setrlimit(resource, &bound);
}

[[noreturn]] void serve(pid_t parent) {
  // Ends with the game's thread that started it, and not at all if that
  // is gone already (it would then belong to another process).
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(0);
  prctl(PR_SET_NAME, "fleet-decoder");  // in a list of processes
  close(STDIN_FILENO);
  close(STDOUT_FILENO);
  close_range(kChildSocket + 1, ~0u, 0);
  signal(SIGPIPE, SIG_IGN);  // a write to a game that has gone fails instead
  // A decoder's fault ends the child by its own signal, for the game to
  // name; a sanitizer's handler would only be stopped by the confinement
  // as it began its report.
  for (int fault : {SIGFPE, SIGSEGV, SIGBUS, SIGILL}) signal(fault, SIG_DFL);
  limit(RLIMIT_CORE, 0);
  const rlimit processor{kChildProcessorSeconds, kChildProcessorSeconds + 1};
  setrlimit(RLIMIT_CPU, &processor);
#ifndef FLEET_ADDRESS_SANITIZER
  // AddressSanitizer reserves terabytes of address space up front.
  limit(RLIMIT_AS, kChildAddressSpace);
#endif
  confine(kChildSocket);
  // Ready: what it spends from here on is the files'.
  const uint8_t ready = 1;
  if (!write_all(kChildSocket, &ready, 1)) _exit(0);

  ChildReply reply(kChildSocket);
  for (;;) {
    pollfd wanted{kChildSocket, POLLIN, 0};
    const int ready = poll(&wanted, 1, kChildIdleMilliseconds);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) _exit(0);
    RequestHeader header;
    if (!read_all(kChildSocket, &header, sizeof header)) _exit(0);
    if (header.mark != kRequestMark || header.size > kDataFileCap || header.kind >= kMostServices ||
        !g_services[header.kind])
      _exit(3);
    {
      std::vector<uint8_t> bytes(header.size);
      if (!read_all(kChildSocket, bytes.data(), bytes.size())) _exit(0);
      g_services[header.kind](header.arg, bytes, reply);
    }
    // What one file's decode left free is given back before the next.
    malloc_trim(0);
  }
}

// glibc hands an executable's constructors the program's arguments.
__attribute__((constructor)) void enter_decoder_child(int argc, char** argv, char**) {
  if (argc != 3 || std::strcmp(argv[1], kChildMarker) != 0) return;
  serve(pid_t(std::atol(argv[2])));
}

// ---- the game's side ----

double seconds_of(clockid_t clock) {
  timespec t{};
  if (clock_gettime(clock, &t) != 0) return -1.0;
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::string signal_name(int signal) {
  const char* abbrev = sigabbrev_np(signal);
  return abbrev ? std::string("SIG") + abbrev : "signal " + std::to_string(signal);
}

std::string seconds_text(double seconds) {
  std::string text = std::to_string(seconds);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

struct DecoderStream::Child {
  pid_t pid = 0;
  int fd = -1;
  clockid_t clock{};
  bool has_clock = false;
  ~Child();
  // Kills the child unless it has ended, reaps it and says how it ended.
  std::string end();
  double processor() const { return has_clock ? seconds_of(clock) : 0.0; }
  bool ended = false;
  bool ready = false;  // has said it is confined and waiting
  std::chrono::steady_clock::time_point idle_since;
};

namespace {

using Child = DecoderStream::Child;

// The pool of idle children, and the keeper: the one thread that starts
// every child and ends the idle ones. A child dies with the thread that
// started it, and the keeper lives as long as the program, so a child
// given back by a thread that then ends stays of use to the others.
struct Registry {
  std::mutex mutex;
  std::vector<std::unique_ptr<Child>> idle;  // the longest idle first
  struct Start {
    std::function<void()> run;
    bool done = false;
  };
  std::deque<Start*> starts;  // for the keeper to run
  // The keeper has work, and a start is done. Made anew in a forked
  // process: a keeper waiting on one there is not copied, and a signal
  // would wait for that waiter for ever.
  std::condition_variable* work = new std::condition_variable;
  std::condition_variable* started = new std::condition_variable;
  bool keeper_running = false;
};

void keep_children();

// Runs `start` on the keeper thread (starting it first if need be) and
// waits for it. Called with the registry's lock held.
void on_keeper(Registry& r, std::unique_lock<std::mutex>& lock, const std::function<void()>& start) {
  if (!r.keeper_running) {
    r.keeper_running = true;
    std::thread(keep_children).detach();
  }
  Registry::Start job{start};
  r.starts.push_back(&job);
  r.work->notify_one();
  r.started->wait(lock, [&] { return job.done; });
}

Registry& registry() {
  // Outlives every static that may ask at exit.
  static Registry* r = [] {
    auto* made = new Registry;
    // A process forked from this one (a benchmark measuring itself) holds
    // copies of the sockets but none of the children: it forgets them and
    // starts its own.
    pthread_atfork([] { registry().mutex.lock(); }, [] { registry().mutex.unlock(); },
                   [] {
                     Registry& forked = registry();
                     for (auto& child : forked.idle) {
                       close(child->fd);
                       child->ended = true;
                     }
                     forked.idle.clear();
                     forked.starts.clear();
                     forked.keeper_running = false;
                     forked.work = new std::condition_variable;
                     forked.started = new std::condition_variable;
                     forked.mutex.unlock();
                   });
    return made;
  }();
  return *r;
}

std::unique_ptr<Child> spawn_child(std::string* failure) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    *failure = std::string("its decoder could not be started: ") + std::strerror(errno);
    return nullptr;
  }
  // Above the child's own number, so the dup below always clears
  // close-on-exec and no other child started meanwhile inherits it.
  const int child_end = fcntl(pair[1], F_DUPFD_CLOEXEC, 10);
  close(pair[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, child_end, kChildSocket);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD, SIGFPE, SIGSEGV, SIGBUS, SIGILL, SIGABRT})
    sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::string name = "fleet-decoder", marker = kChildMarker, parent = std::to_string(getpid());
  char* argv[] = {name.data(), marker.data(), parent.data(), nullptr};
  auto child = std::make_unique<Child>();
  int error = 0;
  {
    Registry& r = registry();
    std::unique_lock lock(r.mutex);
    on_keeper(r, lock, [&] {
      error = posix_spawn(&child->pid, "/proc/self/exe", &actions, &attributes, argv, environ);
    });
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(child_end);
  if (error != 0) {
    close(pair[0]);
    *failure = std::string("its decoder could not be started: ") + std::strerror(error);
    return nullptr;
  }
  child->fd = pair[0];
  child->has_clock = clock_getcpuclockid(child->pid, &child->clock) == 0;
  return child;
}

std::string ended_text(int status) {
  if (WIFSIGNALED(status)) return "its decoder ended on it (" + signal_name(WTERMSIG(status)) + ")";
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    return "its decoder ended on it (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
  return "its decoder ended without answering";
}

// Sends without ever blocking past `deadline`, nor dying of a child gone.
bool send_within(Child& child, const void* data, std::size_t size,
                 std::chrono::steady_clock::time_point deadline, const std::atomic<bool>* cancel) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t put = send(child.fd, p, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (put > 0) {
      p += put;
      size -= std::size_t(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno != EAGAIN) return false;
    if (std::chrono::steady_clock::now() > deadline || (cancel && cancel->load())) return false;
    pollfd room{child.fd, POLLOUT, 0};
    poll(&room, 1, kWatchMilliseconds);
  }
  return true;
}

bool send_request(Child& child, uint32_t kind, int64_t arg, std::span<const uint8_t> bytes,
                  std::chrono::steady_clock::time_point deadline, const std::atomic<bool>* cancel) {
  const RequestHeader header{kRequestMark, kind, arg, bytes.size()};
  return send_within(child, &header, sizeof header, deadline, cancel) &&
         send_within(child, bytes.data(), bytes.size(), deadline, cancel);
}

// Waits for a new child to say it is ready. Its start (loading the
// program, and a sanitizer's set-up) is not counted against the file it is
// asked about; only a start that takes longer than any machine needs is a
// failure.
bool await_ready(Child& child, std::string* failure, const std::atomic<bool>* cancel) {
  const auto deadline = std::chrono::steady_clock::now() + kChildStart;
  while (!child.ready) {
    uint8_t hello = 0;
    const ssize_t got = recv(child.fd, &hello, 1, MSG_DONTWAIT);
    if (got == 1 && hello == 1) {
      child.ready = true;
      break;
    }
    const bool waiting = got < 0 && (errno == EAGAIN || errno == EINTR);
    if (!waiting || (cancel && cancel->load()) || std::chrono::steady_clock::now() > deadline) {
      const std::string ended = child.end();
      *failure = !waiting ? ended : cancel && *cancel ? "the program is ending" : "its decoder did not start";
      return false;
    }
    pollfd arrived{child.fd, POLLIN, 0};
    poll(&arrived, 1, kWatchMilliseconds);
  }
  return true;
}

// Gives a child of the pool that is still there, or a new one.
std::unique_ptr<Child> take_child(std::string* failure) {
  Registry& r = registry();
  {
    std::unique_lock lock(r.mutex);
    while (!r.idle.empty()) {
      auto child = std::move(r.idle.back());
      r.idle.pop_back();
      pollfd state{child->fd, POLLIN, 0};
      // One that timed out has closed its end; anything else to read from
      // an idle child is not an answer to anything. One started ahead may
      // still be on its way to ready, which the asker waits for.
      if (!child->ready || poll(&state, 1, 0) == 0) return child;
      lock.unlock();
      child->end();
      lock.lock();
    }
  }
  return spawn_child(failure);
}

void give_back(std::unique_ptr<Child> child) {
  Registry& r = registry();
  {
    std::lock_guard lock(r.mutex);
    child->idle_since = std::chrono::steady_clock::now();
    r.idle.push_back(std::move(child));
  }
  r.work->notify_one();
}

// The keeper: starts children when asked, and ends those idle for longer
// than kIdleChildLife; asleep when there is neither.
void keep_children() {
  Registry& r = registry();
  std::unique_lock lock(r.mutex);
  for (;;) {
    if (!r.starts.empty()) {
      Registry::Start* start = r.starts.front();
      r.starts.pop_front();
      lock.unlock();
      start->run();
      lock.lock();
      start->done = true;
      r.started->notify_all();
      continue;
    }
    if (r.idle.empty()) {
      r.work->wait(lock);
      continue;
    }
    // Taken from the back, given back to the back: the front is the oldest.
    const auto due = r.idle.front()->idle_since + kIdleChildLife;
    if (std::chrono::steady_clock::now() < due) {
      r.work->wait_until(lock, due);
      continue;
    }
    std::unique_ptr<Child> done = std::move(r.idle.front());
    r.idle.erase(r.idle.begin());
    lock.unlock();
    done.reset();  // killed and reaped
    lock.lock();
  }
}

}  // namespace

Child::~Child() {
  if (!ended) end();
}

std::string Child::end() {
  if (ended) return {};
  ended = true;
  // The pid stays this child's until it is reaped below, so the kill
  // never reaches another process.
  kill(pid, SIGKILL);
  close(fd);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return ended_text(status);
}

bool ChildReply::send(std::span<const uint8_t> message) {
  const auto size = uint32_t(message.size());
  return write_all(fd_, &size, sizeof size) && write_all(fd_, message.data(), message.size());
}

void register_decoder_service(uint32_t kind, DecoderService service) {
  if (kind < kMostServices) g_services[kind] = service;
}

DecoderAnswer ask_decoder(uint32_t kind, int64_t arg, std::span<const uint8_t> bytes, DecoderLimits limits,
                          const std::atomic<bool>* cancel) {
  using Clock = std::chrono::steady_clock;
  DecoderAnswer answer;
  // A child that timed out just as it was asked ends cleanly without an
  // answer: the request goes to a new one, once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::unique_ptr<Child> child = take_child(&answer.failure);
    if (!child) return answer;
    if (!await_ready(*child, &answer.failure, cancel)) {
      if (answer.failure == "its decoder ended without answering") continue;
      return answer;
    }
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(limits.wall_seconds));
    const double processor_at_start = child->processor();
    std::string overstepped;
    const auto watch = [&] {
      if (cancel && cancel->load())
        overstepped = "the program is ending";
      else if (child->processor() - processor_at_start > limits.processor_seconds)
        overstepped =
            "its decoder took more than " + seconds_text(limits.processor_seconds) + " s of processor on it";
      else if (Clock::now() > deadline)
        overstepped = "its decoder did not answer within " + seconds_text(limits.wall_seconds) + " s";
      return !overstepped.empty();
    };
    // Reads exactly `size` bytes of the reply, watching the child.
    const auto receive = [&](void* data, std::size_t size) {
      auto* p = static_cast<uint8_t*>(data);
      while (size > 0) {
        const ssize_t got = recv(child->fd, p, size, MSG_DONTWAIT);
        if (got > 0) {
          p += got;
          size -= std::size_t(got);
          continue;
        }
        if (got == 0 || (errno != EAGAIN && errno != EINTR)) return false;
        if (watch()) return false;
        pollfd ready{child->fd, POLLIN, 0};
        poll(&ready, 1, kWatchMilliseconds);
      }
      return true;
    };
    uint32_t size = 0;
    std::vector<uint8_t> reply;
    bool whole = send_request(*child, kind, arg, bytes, deadline, cancel) && receive(&size, sizeof size);
    if (whole && (size == 0 || size > kLargestReply)) {
      child->end();
      answer.failure = kUnaskedAnswer;
      return answer;
    }
    if (whole) {
      try {
        reply.resize(size);
      } catch (const std::bad_alloc&) {
        child->end();
        answer.failure = kOutOfMemoryDecoding;
        return answer;
      }
      whole = receive(reply.data(), reply.size());
    }
    if (whole) {
      give_back(std::move(child));
      answer.reply = std::move(reply);
      return answer;
    }
    const std::string ended = child->end();
    if (!overstepped.empty()) {
      answer.failure = overstepped;
      return answer;
    }
    answer.failure = ended;
    if (ended != "its decoder ended without answering") return answer;
  }
  return answer;
}

void prepare_decoder() {
  std::string failure;
  if (auto child = spawn_child(&failure)) give_back(std::move(child));
}

void end_idle_decoders() {
  std::vector<std::unique_ptr<Child>> idle;
  {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    idle.swap(r.idle);
  }
  // Destroying them kills and reaps them, outside the lock.
}

// ---- streams ----

std::unique_ptr<DecoderStream> DecoderStream::start(uint32_t kind, int64_t arg,
                                                    std::span<const uint8_t> bytes, std::string* failure) {
  std::string why;
  auto child = spawn_child(&why);
  if (child && await_ready(*child, &why, nullptr)) {
    // The child reads the file before it decodes anything: this takes no
    // longer than copying its bytes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    if (send_request(*child, kind, arg, bytes, deadline, nullptr)) {
      fcntl(child->fd, F_SETFL, fcntl(child->fd, F_GETFL) | O_NONBLOCK);
      return std::unique_ptr<DecoderStream>(new DecoderStream(std::move(child)));
    }
    why = child->end();
  }
  if (failure) *failure = why;
  return nullptr;
}

DecoderStream::DecoderStream(std::unique_ptr<Child> child) : child_(std::move(child)) {}
DecoderStream::~DecoderStream() = default;

pid_t DecoderStream::pid() const { return child_->pid; }
double DecoderStream::processor() const { return child_->processor(); }

void DecoderStream::fail(const std::string& why) {
  if (!failure_.empty()) return;
  child_->end();
  failure_ = why;
}

DecoderStream::Next DecoderStream::next(std::vector<uint8_t>& message) {
  if (!failure_.empty()) return Next::Failed;
  if (over_) return Next::Ended;
  for (;;) {
    // The length first, then as much of the message as it says.
    std::size_t wanted = sizeof(uint32_t);
    uint32_t size = 0;
    if (partial_.size() >= sizeof size) {
      std::memcpy(&size, partial_.data(), sizeof size);
      if (size > kLargestReply) {
        fail(kUnaskedAnswer);
        return Next::Failed;
      }
      wanted += size;
    }
    if (partial_.size() == wanted) {
      if (wanted > sizeof size || size == 0) {
        message.assign(partial_.begin() + sizeof size, partial_.end());
        partial_.clear();
        if (size == 0) {
          over_ = true;
          child_->end();
          return Next::Ended;
        }
        return Next::Message;
      }
      continue;
    }
    const std::size_t had = partial_.size();
    partial_.resize(wanted);
    const ssize_t got = recv(child_->fd, partial_.data() + had, wanted - had, MSG_DONTWAIT);
    partial_.resize(had + std::size_t(std::max<ssize_t>(got, 0)));
    if (got > 0) continue;
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return Next::Waiting;
    failure_ = child_->end();
    return Next::Failed;
  }
}

}  // namespace fleet
