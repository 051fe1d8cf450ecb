// A folder of a test's own under the system's temporary folder.
//
// mkdtemp makes it, so two runs of the suite (two builds testing at once,
// or the same test in two processes) never share one, and the object
// removes it with everything in it when it goes: a test that fails, throws
// or stops at an ASSERT leaves nothing behind either. A test that must keep
// a file to show a failure writes it elsewhere and says where.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace fleet::testing {

class ScratchFolder {
 public:
  // `name` tells whose folder it is: "fleet_NAME_XXXXXX", made in `parent`
  // (the system's temporary folder when none is given).
  explicit ScratchFolder(std::string_view name, const std::filesystem::path& parent = {}) {
    std::string pattern = ((parent.empty() ? std::filesystem::temp_directory_path() : parent) /
                           ("fleet_" + std::string(name) + "_XXXXXX"))
                              .string();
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

// The first folder on the way from the root down to `path` (itself
// included) that other users may not pass through; nullopt when there is
// none. A test that drops to another user can reach nothing behind one.
inline std::optional<std::filesystem::path> first_folder_closed_to_others(const std::filesystem::path& path) {
  std::filesystem::path walked;
  for (const std::filesystem::path& part : std::filesystem::absolute(path)) {
    walked /= part;
    struct stat info {};
    if (::stat(walked.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || !(info.st_mode & S_IXOTH))
      return walked;
  }
  return std::nullopt;
}

// A folder to make a scratch folder in that another user can reach, for
// the tests that drop to one (the superuser may read and write anything):
// the system's temporary folder when every folder on its way lets others
// pass, else /tmp or /var/tmp; nullopt and the reason when none does.
// A scratch folder there is removed all the same.
inline std::optional<std::filesystem::path> place_others_can_reach(std::string& why) {
  std::error_code ec;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(ec);
  why.clear();
  for (const std::filesystem::path& place :
       {temporary, std::filesystem::path("/tmp"), std::filesystem::path("/var/tmp")}) {
    if (place.empty()) continue;
    const std::optional<std::filesystem::path> closed = first_folder_closed_to_others(place);
    if (!closed) return place;
    why += (why.empty() ? "" : "; ") + place.string() + " lies behind " + closed->string() +
           ", which other users may not pass through";
  }
  why = "no temporary folder another user can reach: " + why;
  return std::nullopt;
}

}  // namespace fleet::testing
