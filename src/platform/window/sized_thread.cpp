/*
 * Starts a pthread with a chosen stack size, handing it a heap copy of the body that the new
 * thread frees after running it. started_ marks a thread that still has to be joined: a move
 * carries it over, and destroying or move-assigning over a started thread terminates, as
 * std::thread does. join clears it, so a second join does nothing.
 */
#include "platform/window/sized_thread.hpp"

#include <cerrno>
#include <exception>
#include <memory>
#include <system_error>
#include <utility>

namespace fleet {

namespace {

void* run_body(void* body) {
  // Owns the body from here, so it is freed when the body returns.
  const std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(body));
  (*owned)();
  return nullptr;
}

}  // namespace

SizedThread::SizedThread(std::size_t stack_bytes, std::function<void()> body) {
  pthread_attr_t attributes;
  if (const int error = pthread_attr_init(&attributes))
    throw std::system_error(error, std::generic_category(), "thread attributes");
  // A refused stack size skips pthread_create and is thrown below, after the attributes are
  // destroyed.
  int error = pthread_attr_setstacksize(&attributes, stack_bytes);
  auto owned = std::make_unique<std::function<void()>>(std::move(body));
  if (!error) error = pthread_create(&thread_, &attributes, run_body, owned.get());
  pthread_attr_destroy(&attributes);
  if (error) throw std::system_error(error, std::generic_category(), "starting a thread");
  // Released only after a successful start; on any failure `owned` still frees the body.
  owned.release();  // the thread owns it now
  started_ = true;
}

// The source keeps its handle but is no longer started, so it neither joins nor terminates.
SizedThread::SizedThread(SizedThread&& other) noexcept
    : thread_(other.thread_), started_(std::exchange(other.started_, false)) {}

SizedThread& SizedThread::operator=(SizedThread&& other) noexcept {
  if (started_) std::terminate();
  thread_ = other.thread_;
  started_ = std::exchange(other.started_, false);
  return *this;
}

SizedThread::~SizedThread() {
  if (started_) std::terminate();
}

void SizedThread::join() {
  if (!started_) return;
  pthread_join(thread_, nullptr);
  started_ = false;
}

}  // namespace fleet
