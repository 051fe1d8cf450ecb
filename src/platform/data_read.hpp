// Reading one whole data file: the one place that decides what the game may
// read from its data folder (numbered files, save slots, sounds, pictures).
//
// Only a regular file is read. A folder, a FIFO, a device, or a link to one
// where a data file should be is refused as not a file, so it can neither
// throw out of a stream, block start-up (a FIFO with no writer) nor pour
// endless bytes in (/dev/zero). The file is opened without blocking and
// checked on the descriptor it is read from, so nothing can swap it between
// the check and the read.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace fleet {

// The most any data file may hold: 8 MiB. The largest file the game ships is
// about 220 KB, so this leaves room for replaced pictures and sounds while a
// hostile file can take no more memory than this.
constexpr size_t kDataFileCap = size_t{8} << 20;

struct DataRead {
  enum class Status { Read, Missing, NotAFile, Unreadable, TooLarge };
  Status status = Status::Missing;
  int error = 0;      // errno, for Unreadable
  size_t cap = 0;     // the cap it was read with, for TooLarge
  std::string bytes;  // when Read
};

// Reads at most `cap` bytes; a longer file is TooLarge and is not kept.
DataRead read_data_file(const std::filesystem::path& path, size_t cap = kDataFileCap);

// Why a file was not read, for a message that names it: "not found", "not a
// regular file", "larger than 8 MiB", "cannot be read: Permission denied".
std::string data_read_problem(const DataRead& read);

}  // namespace fleet
