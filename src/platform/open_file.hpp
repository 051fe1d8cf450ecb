// One numbered file of the game, open for reading or writing.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/platform.hpp"
#include "platform/temporary_file.hpp"

namespace fleet {

struct Platform::OpenFile {
  std::string name;  // as the game named it, for messages
  FileMode mode = FileMode::Read;
  // Set once the file's failure has been reported: later use of it does
  // nothing and says nothing, so a missing file is one box, not hundreds.
  bool failed = false;

  // Reading: the whole file, and how far the fields have been taken.
  std::string data;
  size_t position = 0;
  long fields_read = 0;

  // Writing goes to `temporary` in the same folder; closing renames it over
  // `target`, so a failed write never destroys the previous file.
  std::filesystem::path target;
  std::filesystem::path temporary;
  std::FILE* out = nullptr;
  // Held until the file is dropped, so the program does not end between a
  // write and its rename, nor before a failed one has been told.
  std::optional<WriteUnderWay> under_way;

  OpenFile() = default;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  // A file dropped without a successful close leaves the target untouched.
  ~OpenFile() {
    if (out) {
      std::fclose(out);
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
    }
  }
};

}  // namespace fleet
