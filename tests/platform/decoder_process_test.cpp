// The decoder children: whatever a decoder does to its process (dies of a
// signal, spins, stops, reaches outside, answers nonsense) costs one
// request a named failure, and the next request is served by a new child.
// The misbehaviour is made here, by kinds of request this test program
// serves as its own decoder, so the isolation stays tested whatever the
// header checks refuse before a real decoder is reached.
#include "platform/decode/decoder_process.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/address_sanitizer.hpp"

namespace fleet {
namespace {

enum TestKind : uint32_t {
  kEcho = 40,
  kDivideByZero,
  kSpin,
  kWaitForMore,
  kOpenAFile,
  kLiftALimit,
  kEmptyAnswer,
  kTakeAGigabyte,
};

void echo(int64_t, std::span<const uint8_t> bytes, ChildReply& reply) {
  std::vector<uint8_t> answer(bytes.begin(), bytes.end());
  answer.push_back(0);
  reply.send(answer);
}

// As libvorbis does on a codebook of no dimensions. The signal is raised
// rather than a division made, which the undefined-behaviour sanitizer
// would report first.
void divide_by_zero(int64_t, std::span<const uint8_t>, ChildReply&) { raise(SIGFPE); }

void spin(int64_t, std::span<const uint8_t>, ChildReply&) {
  for (;;) asm volatile("" ::: "memory");
}

void wait_for_more(int64_t, std::span<const uint8_t>, ChildReply&) {
  char more = 0;
  (void)!read(3, &more, 1);  // the game sends nothing more
}

void open_a_file(int64_t, std::span<const uint8_t>, ChildReply& reply) {
  const int fd = open("/etc/hostname", O_RDONLY);
  reply.send(std::vector<uint8_t>{uint8_t(fd >= 0)});
}

void lift_a_limit(int64_t, std::span<const uint8_t>, ChildReply& reply) {
  const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
  reply.send(std::vector<uint8_t>{uint8_t(setrlimit(RLIMIT_CPU, &none) == 0)});
}

void empty_answer(int64_t, std::span<const uint8_t>, ChildReply& reply) { reply.end(); }

// Touches a gigabyte when it can have one; says 1 when it could.
void take_a_gigabyte(int64_t, std::span<const uint8_t>, ChildReply& reply) {
  uint8_t got = 0;
  try {
    std::vector<uint8_t> hog(std::size_t(1) << 30, 1);
    got = hog[hog.size() / 2];
  } catch (const std::bad_alloc&) {
  }
  reply.send(std::vector<uint8_t>{got});
}

__attribute__((constructor(150))) void register_test_kinds() {
  register_decoder_service(kEcho, echo);
  register_decoder_service(kDivideByZero, divide_by_zero);
  register_decoder_service(kSpin, spin);
  register_decoder_service(kWaitForMore, wait_for_more);
  register_decoder_service(kOpenAFile, open_a_file);
  register_decoder_service(kLiftALimit, lift_a_limit);
  register_decoder_service(kEmptyAnswer, empty_answer);
  register_decoder_service(kTakeAGigabyte, take_a_gigabyte);
}

constexpr DecoderLimits kShortLimits{0.3, 3.0};

std::vector<uint8_t> some_bytes() { return {1, 2, 3, 4, 5}; }

// The children of this process, alive or not yet reaped.
std::vector<pid_t> children() {
  std::vector<pid_t> found;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return found;
  while (dirent* task = readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    std::ifstream list(std::string("/proc/self/task/") + task->d_name + "/children");
    for (pid_t pid; list >> pid;) found.push_back(pid);
  }
  closedir(tasks);
  return found;
}

// The echo works: the pool serves again after any failure.
void expect_served() {
  const DecoderAnswer answer = ask_decoder(kEcho, 0, some_bytes(), kShortLimits);
  ASSERT_TRUE(answer.reply) << answer.failure;
  EXPECT_EQ(*answer.reply, (std::vector<uint8_t>{1, 2, 3, 4, 5, 0}));
}

TEST(DecoderProcess, AFailingChildCostsItsRequestANamedReasonAndTheNextIsServed) {
  struct Case {
    uint32_t kind;
    const char* failure;
  };
  const Case cases[] = {
      {kDivideByZero, "its decoder ended on it (SIGFPE)"},
      {kSpin, "its decoder took more than 0.3 s of processor on it"},
      {kWaitForMore, "its decoder did not answer within 3 s"},
      // Nothing outside the process: the call itself ends the child.
      {kOpenAFile, "its decoder ended on it (SIGSYS)"},
      {kLiftALimit, "its decoder ended on it (SIGSYS)"},
      {kEmptyAnswer, "its decoder answered what was not asked"},
      {999, "its decoder ended on it (exit status 3)"},  // a kind no one serves
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    const auto started = std::chrono::steady_clock::now();
    const DecoderAnswer answer = ask_decoder(c.kind, 7, some_bytes(), kShortLimits);
    EXPECT_FALSE(answer.reply);
    EXPECT_EQ(answer.failure, c.failure);
    // The watchdog looks often: a limit is enforced soon after it is passed
    // (a wide margin for a loaded machine).
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    expect_served();
  }
}

TEST(DecoderProcess, AChildKilledFromOutsideIsNamedAndReplaced) {
  end_idle_decoders();
  DecoderAnswer answer;
  std::thread asker([&] { answer = ask_decoder(kWaitForMore, 0, some_bytes(), {1.0, 30.0}); });
  // The one child there is, once it has started, is the one waiting.
  for (int i = 0; i < 500 && children().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(children().size(), 1u);
  kill(children()[0], SIGKILL);
  asker.join();
  EXPECT_EQ(answer.failure, "its decoder ended on it (SIGKILL)");
  expect_served();
}

TEST(DecoderProcess, ACancelledWaitEndsAtOnce) {
  std::atomic<bool> cancel{false};
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cancel = true;
  });
  const auto started = std::chrono::steady_clock::now();
  const DecoderAnswer answer = ask_decoder(kSpin, 0, some_bytes(), {60.0, 60.0}, &cancel);
  canceller.join();
  EXPECT_EQ(answer.failure, "the program is ending");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST(DecoderProcess, ManyThreadsAskAtOnceAndIdleChildrenEnd) {
  std::vector<std::thread> askers;
  std::atomic<int> served{0};
  for (int t = 0; t < 8; ++t)
    askers.emplace_back([&] {
      for (int i = 0; i < 10; ++i) {
        const DecoderAnswer answer = ask_decoder(kEcho, 0, some_bytes(), kShortLimits);
        if (answer.reply && answer.reply->size() == 6) ++served;
      }
    });
  for (auto& t : askers) t.join();
  EXPECT_EQ(served, 80);
  EXPECT_FALSE(children().empty());
  end_idle_decoders();
  EXPECT_TRUE(children().empty()) << "every child is killed and reaped";
}

// A process forked while children idle and the reaper waits (the save
// tests' killed saves, the memory benchmarks) asks children of its own.
TEST(DecoderProcess, AForkedProcessStartsChildrenOfItsOwn) {
  expect_served();  // an idle child, and the reaper waiting on it
  const pid_t forked = fork();
  if (forked == 0) {
    const DecoderAnswer answer = ask_decoder(kEcho, 0, some_bytes(), kShortLimits);
    const DecoderAnswer again = ask_decoder(kEcho, 0, some_bytes(), kShortLimits);
    _exit(answer.reply && again.reply ? 0 : 1);
  }
  ASSERT_GT(forked, 0);
  int status = -1;
  for (int i = 0; i < 3000 && waitpid(forked, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (status == -1) {
    kill(forked, SIGKILL);
    waitpid(forked, &status, 0);
    FAIL() << "the forked process hung";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  expect_served();
}

#ifndef FLEET_ADDRESS_SANITIZER
TEST(DecoderProcess, AChildCannotTakeAGigabyte) {
  const DecoderAnswer answer = ask_decoder(kTakeAGigabyte, 0, some_bytes(), kWholeDecodeLimits);
  ASSERT_TRUE(answer.reply) << answer.failure;
  EXPECT_EQ(*answer.reply, std::vector<uint8_t>{0});
}
#endif

TEST(DecoderProcess, AStreamSendsItsMessagesAndNamesAChildThatDies) {
  // The echo answers once and then waits: a stream of one message.
  std::string failure;
  auto stream = DecoderStream::start(kEcho, 0, some_bytes(), &failure);
  ASSERT_TRUE(stream) << failure;
  std::vector<uint8_t> message;
  DecoderStream::Next next = DecoderStream::Next::Waiting;
  for (int i = 0; i < 1000 && next == DecoderStream::Next::Waiting; ++i) {
    next = stream->next(message);
    if (next == DecoderStream::Next::Waiting) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(next, DecoderStream::Next::Message);
  EXPECT_EQ(message, (std::vector<uint8_t>{1, 2, 3, 4, 5, 0}));
  EXPECT_EQ(stream->next(message), DecoderStream::Next::Waiting);
  kill(stream->pid(), SIGKILL);
  for (int i = 0; i < 1000 && next != DecoderStream::Next::Failed; ++i) {
    next = stream->next(message);
    if (next == DecoderStream::Next::Waiting) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(next, DecoderStream::Next::Failed);
  EXPECT_EQ(stream->failure(), "its decoder ended on it (SIGKILL)");
}

}  // namespace
}  // namespace fleet
