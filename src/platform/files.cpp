#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/data_read.hpp"
#include "platform/field_reader.hpp"
#include "platform/open_file.hpp"
#include "platform/platform.hpp"
#include "platform/temporary_file.hpp"

namespace fleet {

namespace fs = std::filesystem;

void Platform::remove_stale_temporaries(std::string_view name) const {
  const std::optional<fs::path> target = map_data_name(name);
  if (!target) return;
  std::error_code ec;
  for (fs::directory_iterator it(target->parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& candidate = it->path();
    std::error_code gone;  // a file that vanished meanwhile is simply passed over
    if (!is_temporary_of(candidate.filename().string(), *target) ||
        it->symlink_status(gone).type() != fs::file_type::regular)
      continue;
    const int fd = ::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    // A write in progress holds its lock; one that was cut short holds none.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(candidate.c_str());
    ::close(fd);
  }
}

std::optional<fs::path> Platform::map_data_name(std::string_view name) const {
  // The game names every file "data\NAME"; either slash separates. Only plain
  // components are taken, so no name can reach outside the data folder.
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '\\' || name[i] == '/') {
      parts.push_back(name.substr(start, i - start));
      start = i + 1;
    }
  }
  if (parts.size() < 2 || parts[0] != "data") return std::nullopt;
  fs::path path = data_dir_;
  for (size_t i = 1; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string_view::npos)
      return std::nullopt;
    path /= std::string(part);
  }
  return path;
}

void Platform::open_file(std::string_view name, int number, FileMode mode) {
  if (auto open = files_.find(number); open != files_.end()) {
    // Reusing a number closes what it named first.
    auto previous = std::move(open->second);
    files_.erase(open);
    if (previous->mode == FileMode::Write && !previous->failed) commit(*previous);
  }
  auto file = std::make_unique<OpenFile>();
  file->name = std::string(name);
  file->mode = mode;
  OpenFile& opened = *file;
  files_[number] = std::move(file);

  const std::optional<fs::path> path = map_data_name(name);
  if (!path) return report_file_failure(opened, error::kBadFileNameOrNumber, opened.name);
  std::error_code ec;
  if (!fs::is_directory(path->parent_path(), ec)) {
    // What looking the file up gives: no such folder, or a file in its place.
    struct stat info {};
    const int why = ::stat(path->c_str(), &info) != 0 ? errno : ENOTDIR;
    if (mode == FileMode::Read)
      tell_unread_data_file(name, std::strerror(why));
    else
      tell_unwritten_file(*path, why);
    return report_file_failure(opened, error::kPathNotFound, opened.name);
  }

  if (mode == FileMode::Read) {
    DataRead read = read_data_file(*path);
    if (read.status == DataRead::Status::Read) {
      opened.data = std::move(read.bytes);
      return;
    }
    tell_unread_data_file(name, read.error != 0 ? std::strerror(read.error) : data_read_problem(read));
    // Something that is not a file where a data file should be is as good
    // as no file at all.
    const bool missing =
        read.status == DataRead::Status::Missing || read.status == DataRead::Status::NotAFile;
    std::string detail = opened.name;
    if (read.status != DataRead::Status::Missing) detail += " (" + data_read_problem(read) + ")";
    return report_file_failure(opened, missing ? error::kFileNotFound : error::kPathFileAccessError,
                               std::move(detail));
  }

  opened.target = *path;
  opened.under_way.emplace();
  const int fd = create_temporary(opened.target, opened.temporary);
  if (fd < 0) {
    tell_unwritten_file(opened.target, errno);
    return report_file_failure(opened, error::kPathFileAccessError, opened.name);
  }
  opened.out = fdopen(fd, "wb");
  if (!opened.out) {
    tell_unwritten_file(opened.target, errno);
    ::close(fd);
    fs::remove(opened.temporary, ec);
    return report_file_failure(opened, error::kPathFileAccessError, opened.name);
  }
}

void Platform::tell_unread_data_file(std::string_view name, const std::string& why) {
  // The part after "data\", as it lies inside the folder.
  std::string inside(name.substr(std::min(name.size(), std::string_view("data\\").size())));
  std::replace(inside.begin(), inside.end(), '\\', '/');
  std::error_code ec;
  std::string folder = fs::absolute(data_dir_, ec).string();
  if (ec) folder = data_dir_.string();
  while (folder.size() > 1 && folder.ends_with('/')) folder.pop_back();
  notice("data folder " + folder + ": " + inside + ": " + why);
}

void Platform::tell_unwritten_file(const fs::path& target, int error) {
  std::error_code ec;
  const fs::path whole = fs::absolute(target, ec);
  notice("cannot write " + (ec ? target : whole).string() + ": " + std::strerror(error));
}

void Platform::report_file_failure(OpenFile& file, int code, std::string detail) {
  file.failed = true;
  if (file.out) {
    std::fclose(file.out);
    file.out = nullptr;
    std::error_code ignored;
    fs::remove(file.temporary, ignored);
  }
  fail(code, std::move(detail));
}

// Flushes the temporary copy to the disk and renames it over the target; on
// any failure the target keeps its previous contents. Returns 0, or the
// errno of the step that failed.
int Platform::commit(OpenFile& file) {
  std::FILE* out = file.out;
  file.out = nullptr;
  int error = 0;
  if (std::fflush(out) != 0 || sync_to_disk(fileno(out)) != 0) error = errno;
  if (std::fclose(out) != 0 && error == 0) error = errno;
  if (error != 0) {
    std::error_code ec;
    fs::remove(file.temporary, ec);
    return error;
  }
  return move_into_place(file.temporary, file.target, *file.under_way);
}

void Platform::close_files() {
  while (!files_.empty()) {
    auto node = files_.extract(files_.begin());
    OpenFile& file = *node.mapped();
    if (file.mode != FileMode::Write || file.failed) continue;
    if (const int error = commit(file); error != 0) {
      file.failed = true;
      tell_unwritten_file(file.target, error);
      fail(error::kDeviceIoError, file.name);
    }
  }
}

// The file behind `number` when it may be used in `mode`; nullptr after
// reporting a number that names no open file, or silently when that file's
// failure was reported already.
Platform::OpenFile* Platform::file_in_use(int number, FileMode mode) {
  auto it = files_.find(number);
  if (it == files_.end() || it->second->mode != mode) {
    fail(error::kBadFileNameOrNumber, "#" + std::to_string(number));
    return nullptr;
  }
  return it->second->failed ? nullptr : it->second.get();
}

bool Platform::file_failed(int number) const {
  const auto it = files_.find(number);
  return it == files_.end() || it->second->failed;
}

void Platform::write_file_text(int number, std::string_view text, bool crlf) {
  OpenFile* file = file_in_use(number, FileMode::Write);
  if (!file) return;
  bool ok = std::fwrite(text.data(), 1, text.size(), file->out) == text.size();
  if (ok && crlf) ok = std::fwrite("\r\n", 1, 2, file->out) == 2;
  if (!ok) {
    tell_unwritten_file(file->target, errno);
    report_file_failure(*file, error::kDeviceIoError, file->name);
  }
}

std::string Platform::read_file_text_field(int number) {
  OpenFile* file = file_in_use(number, FileMode::Read);
  if (!file) return {};
  FieldCursor cursor{file->data, file->position};
  if (!cursor.field_left()) {
    report_file_failure(*file, error::kInputPastEnd,
                        file->name + " (after " + std::to_string(file->fields_read) + " fields)");
    return {};
  }
  ++file->fields_read;
  TextField field = read_text_field(cursor, kLongestTextField);
  file->position = cursor.at;
  return std::move(field.text);
}

double Platform::read_file_number_field(int number) {
  OpenFile* file = file_in_use(number, FileMode::Read);
  if (!file) return 0.0;
  FieldCursor cursor{file->data, file->position};
  if (!cursor.field_left()) {
    report_file_failure(*file, error::kInputPastEnd,
                        file->name + " (after " + std::to_string(file->fields_read) + " fields)");
    return 0.0;
  }
  ++file->fields_read;
  const NumberField field = read_number_field(cursor);
  file->position = cursor.at;
  return field.value;
}

Platform::QuietRead Platform::read_file_quietly(std::string_view name, size_t max_bytes) const {
  QuietRead result;
  const std::optional<fs::path> path = map_data_name(name);
  if (!path) return result;
  DataRead read = read_data_file(*path, std::min(max_bytes, kDataFileCap));
  switch (read.status) {
    case DataRead::Status::Read:
      result.status = QuietRead::Status::Read;
      result.bytes = std::move(read.bytes);
      break;
    case DataRead::Status::Missing: break;
    case DataRead::Status::NotAFile:
    case DataRead::Status::Unreadable: result.status = QuietRead::Status::Unreadable; break;
    case DataRead::Status::TooLarge: result.status = QuietRead::Status::TooLong; break;
  }
  return result;
}

int16_t Platform::read_file_integer_field(int number, std::string_view where) {
  const double value = read_file_number_field(number);
  if (!fits_integer16(value)) {
    // The file's content caused this box, so it names the file and the
    // field. Only a field read from an open file can be out of range.
    const OpenFile& file = *files_.at(number);
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.10g", value);
    const std::string place =
        where.empty() ? "field " + std::to_string(file.fields_read) + ":" : std::string(where);
    fail(error::kOverflow, file.name + " " + place + " " + shown);
    return 0;
  }
  return store16(value);
}

}  // namespace fleet
