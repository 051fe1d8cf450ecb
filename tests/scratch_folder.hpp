// A folder of a test's own under the system's temporary folder.
//
// mkdtemp makes it, so two runs of the suite (two builds testing at once,
// or the same test in two processes) never share one, and the object
// removes it with everything in it when it goes: a test that fails, throws
// or stops at an ASSERT leaves nothing behind either. A test that must keep
// a file to show a failure writes it elsewhere and says where.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace fleet::testing {

class ScratchFolder {
 public:
  // `name` tells whose folder it is: "fleet_NAME_XXXXXX".
  explicit ScratchFolder(std::string_view name) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("fleet_" + std::string(name) + "_XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("cannot make a scratch folder " + pattern + ": " + std::strerror(errno));
    path_ = pattern;
  }
  ~ScratchFolder() { remove(); }
  ScratchFolder(ScratchFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  ScratchFolder& operator=(ScratchFolder&& other) noexcept {
    if (this != &other) {
      remove();
      path_ = std::exchange(other.path_, {});
    }
    return *this;
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  // A test may have taken the write or search permission off a folder inside
  // (a read-only data folder): it is given back first, or nothing below it
  // could be removed.
  static void open_up(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code kind;
      if (it->symlink_status(kind).type() == std::filesystem::file_type::directory) open_up(it->path());
    }
  }

  void remove() {
    if (path_.empty()) return;
    open_up(path_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    if (ec) std::fprintf(stderr, "scratch folder %s is left: %s\n", path_.c_str(), ec.message().c_str());
    path_.clear();
  }

  std::filesystem::path path_;
};

}  // namespace fleet::testing
