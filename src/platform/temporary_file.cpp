#include "platform/temporary_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <random>

namespace fleet {

namespace fs = std::filesystem;

namespace {

// Hidden, unique, and easy to tell from anything else in the folder.
constexpr std::string_view kTemporaryLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kTemporaryUniqueLength = 6;

std::atomic<DiskSync> g_disk_sync{nullptr};

// A rename is a single step of the folder's: a disk that takes longer than
// this over one has stopped answering.
constexpr auto kRenameGrace = std::chrono::seconds(2);

struct WritesUnderWay {
  std::mutex mutex;
  std::condition_variable settled;
  int count = 0;
  int not_in_place = 0;  // of `count`, not yet renamed over their targets
  int renaming = 0;      // of those, inside their rename
  bool given_up = false;
};

// Never destroyed: a write may still be under way on another thread while
// the program ends.
WritesUnderWay& writes_under_way() {
  static WritesUnderWay* const writes = new WritesUnderWay;
  return *writes;
}

std::string temporary_prefix(const fs::path& target) { return "." + target.filename().string() + "."; }

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    bytes.remove_prefix(size_t(written));
  }
  return true;
}

// A device or pipe cannot be replaced by a rename, nor synced; it takes the
// bytes as they come.
int write_straight(const fs::path& target, std::string_view bytes) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno;
  int error = write_all(fd, bytes) ? 0 : errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace

bool is_temporary_of(const std::string& candidate, const fs::path& target) {
  const std::string prefix = temporary_prefix(target);
  if (candidate.size() != prefix.size() + kTemporaryUniqueLength + 4 || !candidate.starts_with(prefix) ||
      !candidate.ends_with(".tmp"))
    return false;
  for (size_t i = prefix.size(); i < prefix.size() + kTemporaryUniqueLength; ++i) {
    if (kTemporaryLetters.find(candidate[i]) == std::string_view::npos) return false;
  }
  return true;
}

int create_temporary(const fs::path& target, fs::path& temporary) {
  std::random_device random;
  std::uniform_int_distribution<size_t> letter(0, kTemporaryLetters.size() - 1);
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    std::string unique;
    for (size_t i = 0; i < kTemporaryUniqueLength; ++i) unique += kTemporaryLetters[letter(random)];
    temporary = target.parent_path() / (temporary_prefix(target) + unique + ".tmp");
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return -1;
  }
  if (fd < 0) return -1;
  ::flock(fd, LOCK_EX | LOCK_NB);
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 0777);
  return fd;
}

int move_into_place(const fs::path& temporary, const fs::path& target, WriteUnderWay& under_way) {
  if (!under_way.begin_rename()) {
    ::unlink(temporary.c_str());
    return ECANCELED;
  }
  const bool renamed = ::rename(temporary.c_str(), target.c_str()) == 0;
  const int error = errno;
  under_way.end_rename(renamed);
  if (!renamed) {
    ::unlink(temporary.c_str());
    return error;
  }
  // The rename itself is only durable once the folder is synced.
  const fs::path parent = target.parent_path();
  const int folder = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    sync_to_disk(folder);
    ::close(folder);
  }
  return 0;
}

int write_whole_file(const fs::path& target, std::string_view bytes) {
  fs::path place = target;
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) return write_straight(target, bytes);
    // Renaming over a link would replace the link, not the file it names.
    std::error_code ec;
    place = fs::canonical(target, ec);
    if (ec) return ec.value();
  }
  WriteUnderWay under_way;
  fs::path temporary;
  const int fd = create_temporary(place, temporary);
  if (fd < 0) return errno;
  int error = (write_all(fd, bytes) && sync_to_disk(fd) == 0) ? 0 : errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return error;
  }
  return move_into_place(temporary, place, under_way);
}

WriteUnderWay::WriteUnderWay() {
  WritesUnderWay& writes = writes_under_way();
  std::lock_guard lock(writes.mutex);
  ++writes.count;
  ++writes.not_in_place;
}

WriteUnderWay::~WriteUnderWay() {
  WritesUnderWay& writes = writes_under_way();
  {
    std::lock_guard lock(writes.mutex);
    --writes.count;
    if (!in_place_) --writes.not_in_place;
  }
  writes.settled.notify_all();
}

bool WriteUnderWay::begin_rename() {
  WritesUnderWay& writes = writes_under_way();
  std::lock_guard lock(writes.mutex);
  if (writes.given_up) return false;
  ++writes.renaming;
  return true;
}

void WriteUnderWay::end_rename(bool renamed) {
  WritesUnderWay& writes = writes_under_way();
  {
    std::lock_guard lock(writes.mutex);
    --writes.renaming;
    if (renamed && !in_place_) {
      in_place_ = true;
      --writes.not_in_place;
    }
  }
  writes.settled.notify_all();
}

WritesLeft wait_for_writes_under_way(std::chrono::steady_clock::time_point deadline) {
  WritesUnderWay& writes = writes_under_way();
  std::unique_lock lock(writes.mutex);
  if (writes.settled.wait_until(lock, deadline, [&] { return writes.count == 0; }))
    return WritesLeft::Finished;
  // From here no write begins its rename; one that has begun is waited for
  // a little, so that what is said of it is known.
  writes.given_up = true;
  writes.settled.wait_until(lock, std::max(deadline, std::chrono::steady_clock::now()) + kRenameGrace,
                            [&] { return writes.renaming == 0; });
  if (writes.count == 0) return WritesLeft::Finished;
  if (writes.renaming > 0) return WritesLeft::Undecided;
  return writes.not_in_place > 0 ? WritesLeft::GivenUp : WritesLeft::NotSynced;
}

int sync_to_disk(int fd) {
  if (const DiskSync sync = g_disk_sync.load()) return sync(fd);
  return ::fsync(fd);
}

void replace_disk_sync_for_tests(DiskSync sync) { g_disk_sync = sync; }

}  // namespace fleet
