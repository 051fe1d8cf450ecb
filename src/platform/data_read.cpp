#include "platform/data_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace fleet {

namespace {

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// errno values of open() that mean nothing of that name is there.
bool names_nothing(int error) { return error == ENOENT || error == ENOTDIR; }

}  // namespace

DataRead read_data_file(const std::filesystem::path& path, size_t cap) {
  DataRead result;
  result.cap = cap;
  // O_NONBLOCK: opening a FIFO for reading must not wait for a writer, nor a
  // device for its carrier. O_NOCTTY: a terminal named like a data file must
  // not become the program's controlling terminal.
  const Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0) {
    result.error = errno;
    // A socket cannot be opened at all (ENXIO): it is not a file either.
    result.status = names_nothing(result.error) ? DataRead::Status::Missing
                    : result.error == ENXIO     ? DataRead::Status::NotAFile
                                                : DataRead::Status::Unreadable;
    return result;
  }
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) {
    result.error = errno;
    result.status = DataRead::Status::Unreadable;
    return result;
  }
  if (!S_ISREG(info.st_mode)) {
    result.status = DataRead::Status::NotAFile;
    return result;
  }
  const int flags = ::fcntl(file.fd, F_GETFL);
  if (flags >= 0) ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK);
  if (info.st_size > 0 && uint64_t(info.st_size) > cap) {
    result.status = DataRead::Status::TooLarge;
    return result;
  }

  // The size is only a first guess: the file may grow while it is read, so
  // reading goes on to the end, but never past one byte over the cap.
  std::string bytes(std::min<uint64_t>(uint64_t(info.st_size), cap) + 1, '\0');
  size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      if (used > cap) break;
      bytes.resize(std::min(bytes.size() * 2, cap + 1));
    }
    const ssize_t got = ::read(file.fd, bytes.data() + used, bytes.size() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result.error = errno;
      result.status = DataRead::Status::Unreadable;
      return result;
    }
    if (got == 0) break;
    used += size_t(got);
  }
  if (used > cap) {
    result.status = DataRead::Status::TooLarge;
    return result;
  }
  bytes.resize(used);
  result.bytes = std::move(bytes);
  result.status = DataRead::Status::Read;
  return result;
}

std::string data_read_problem(const DataRead& read) {
  switch (read.status) {
    case DataRead::Status::Read: return {};
    case DataRead::Status::Missing: return "not found";
    case DataRead::Status::NotAFile: return "not a regular file";
    case DataRead::Status::TooLarge:
      if (read.cap % (size_t{1} << 20) == 0) return "larger than " + std::to_string(read.cap >> 20) + " MiB";
      return "larger than " + std::to_string(read.cap) + " bytes";
    case DataRead::Status::Unreadable: break;
  }
  return std::string("cannot be read: ") + std::strerror(read.error);
}

}  // namespace fleet
