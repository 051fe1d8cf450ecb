// Writing a file whole or not at all: what is written goes to a temporary
// copy beside the target and is renamed over it only once it is complete and
// on the disk, so a failed write never leaves a half file under the target's
// name, nor destroys what was there. The game's saves and the runner's
// outputs are written this way.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace fleet {

// True when `candidate` (a file name) is the name of a temporary copy of
// `target`: ".NAME.XXXXXX.tmp".
bool is_temporary_of(const std::string& candidate, const std::filesystem::path& target);

// Creates the temporary copy beside `target` and locks it for as long as
// it is open, so that a clean-up can tell a write in progress from one that
// was cut short. A new file takes the mode the umask gives any new file; a
// replaced one keeps its own. Returns the descriptor, or -1 with errno set.
int create_temporary(const std::filesystem::path& target, std::filesystem::path& temporary);

class WriteUnderWay;

// Renames a complete, synced and closed temporary copy over `target` and
// syncs the folder, so the rename survives a crash too. A copy that cannot
// be renamed is removed, and so is one whose write a program at its end has
// given up on (ECANCELED). Returns 0, or the errno of the rename.
int move_into_place(const std::filesystem::path& temporary, const std::filesystem::path& target,
                    WriteUnderWay& under_way);

// Writes `bytes` as the whole of `target`, through a temporary copy when the
// target is a regular file or does not exist yet; a link is followed to the
// file it names. A target that exists and is no regular file (a device, a
// pipe) cannot be replaced, so it is written straight, every write checked.
// Returns 0, or the errno of the step that failed; then the target holds
// what it held before (a device or pipe may have taken part of it).
int write_whole_file(const std::filesystem::path& target, std::string_view bytes);

// Held by a whole-file write from before its temporary copy is made until
// that copy is renamed into place with its folder synced, or dropped and
// its failure told. A program about to end waits for these: a save the
// player asked for is kept.
class WriteUnderWay {
 public:
  WriteUnderWay();
  ~WriteUnderWay();
  WriteUnderWay(const WriteUnderWay&) = delete;
  WriteUnderWay& operator=(const WriteUnderWay&) = delete;

  // Around the rename (move_into_place): false when the write was given up
  // on and must not replace its target any more.
  bool begin_rename();
  void end_rename(bool renamed);

 private:
  bool in_place_ = false;
};

// What is left of the writes under way when a program ends.
enum class WritesLeft {
  Finished,   // every write is finished, or none was under way
  NotSynced,  // every one is renamed into place; a folder's sync has not answered
  GivenUp,    // one had not reached its rename: it never will, its target keeps what it held
  Undecided,  // one was inside its rename and still is: its target holds either
};

// Waits until no write is under way anywhere in the process, or until
// `deadline`. A write not yet renamed by then is given up: it will not
// replace its target later, so what the program says at its end stays
// true. A rename already running is given a short while more to finish.
WritesLeft wait_for_writes_under_way(std::chrono::steady_clock::time_point deadline);

// Puts what is written on the disk (fsync), for the temporary copy and its
// folder alike. Returns 0, or -1 with errno set.
int sync_to_disk(int fd);

// For tests only: a disk that is slow, or never answers. Set before any
// write begins; nullptr puts fsync back.
using DiskSync = int (*)(int fd);
void replace_disk_sync_for_tests(DiskSync sync);

}  // namespace fleet
