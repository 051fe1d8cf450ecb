// A data file the game cannot read, or a save it cannot write: the box names
// the file only as the game does ("data\ZETH.DAT"), so one line on standard
// error gives the whole folder or path and the reason, and the box stays as
// it always was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.hpp"
#include "platform/platform.hpp"
#include "scratch_folder.hpp"

namespace fleet {
namespace {

namespace fs = std::filesystem;

// What one failed open gave: the boxes, and what went to standard error
// (when it was captured).
struct Told {
  std::vector<ErrorRecord> boxes;
  std::string said;
};

// Runs `use` on a platform over `data` and gives what it told.
Told told_by(const fs::path& data, bool capture, const std::function<void(Platform&)>& use) {
  HeadlessBackend backend;
  Platform platform(backend, data);
  if (capture) ::testing::internal::CaptureStderr();
  use(platform);
  platform.close_files();
  return {platform.errors(), capture ? ::testing::internal::GetCapturedStderr() : ""};
}

Told read_zeth(const fs::path& data, bool capture = true) {
  return told_by(data, capture, [](Platform& platform) {
    platform.open_file("data\\ZETH.DAT", 1, FileMode::Read);
    platform.read_file_text_field(1);
  });
}

Told save_slot(const fs::path& data, bool capture = true) {
  return told_by(data, capture, [](Platform& platform) {
    platform.open_file("data\\SAVE1", 1, FileMode::Write);
    platform.write_file_text(1, "a saved game", true);
  });
}

std::string codes_and_details(const std::vector<ErrorRecord>& boxes) {
  std::string shown;
  for (const ErrorRecord& box : boxes) shown += "#" + std::to_string(box.code) + " " + box.detail + "; ";
  return shown;
}

// Where the data folder lies in each case, made in `scratch`.
using MakeData = std::function<fs::path(const fs::path& scratch)>;

fs::path a_data_folder(const fs::path& scratch) {
  fs::create_directory(scratch / "data");
  return scratch / "data";
}
fs::path no_data_folder(const fs::path& scratch) { return scratch / "data"; }
fs::path a_file_for_the_data_folder(const fs::path& scratch) {
  std::ofstream(scratch / "data") << "not a folder";
  return scratch / "data";
}

TEST(DataFileFailures, AFileThatCannotBeReadOrSavedNamesTheWholeFolderAndTheReason) {
  enum Try { Read, Save };
  const struct {
    const char* what;
    Try attempt;  // reading ZETH.DAT or saving SAVE1
    MakeData make;
    const char* box;  // the box as it always was
    const char* why;
  } kCases[] = {
      // Where the file or its folder is not there, the line ends with how
      // to point the program at its data.
      {"no data folder", Read, no_data_folder, "#76 data\\ZETH.DAT; ",
       "No such file or directory (set FLEET_DATA to the folder that holds ZETH.DAT)"},
      {"a file where the data folder should be", Read, a_file_for_the_data_folder, "#76 data\\ZETH.DAT; ",
       "Not a directory (set FLEET_DATA to the folder that holds ZETH.DAT)"},
      {"no such file", Read, a_data_folder, "#53 data\\ZETH.DAT; ",
       "No such file or directory (set FLEET_DATA to the folder that holds ZETH.DAT)"},
      {"a folder in its place", Read,
       [](const fs::path& s) {
         fs::create_directories(s / "data" / "ZETH.DAT");
         return s / "data";
       },
       "#53 data\\ZETH.DAT (not a regular file); ", "not a regular file"},
      {"a link that leads to itself", Read,
       [](const fs::path& s) {
         fs::create_directory(s / "data");
         fs::create_symlink("ZETH.DAT", s / "data" / "ZETH.DAT");
         return s / "data";
       },
       "#75 data\\ZETH.DAT (cannot be read: Too many levels of symbolic links); ",
       "Too many levels of symbolic links"},
      {"a data folder named with a trailing slash", Read,
       [](const fs::path& s) { return fs::path((s / "data").string() + "/"); }, "#76 data\\ZETH.DAT; ",
       "No such file or directory (set FLEET_DATA to the folder that holds ZETH.DAT)"},
      {"saving with no data folder", Save, no_data_folder, "#76 data\\SAVE1; ", "No such file or directory"},
      {"saving with a file where the data folder should be", Save, a_file_for_the_data_folder,
       "#76 data\\SAVE1; ", "Not a directory"},
      // The temporary copy is written whole; renaming it over a folder fails.
      {"saving where a folder stands in the slot's place", Save,
       [](const fs::path& s) {
         fs::create_directories(s / "data" / "SAVE1" / "inside");
         return s / "data";
       },
       "#57 data\\SAVE1; ", "Is a directory"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const testing::ScratchFolder scratch("file_failures");
    const fs::path data = c.make(scratch.path());
    const Told told = c.attempt == Read ? read_zeth(data) : save_slot(data);
    EXPECT_EQ(codes_and_details(told.boxes), c.box);
    const std::string line = c.attempt == Read
                                 ? "data folder " + (scratch / "data").string() + ": ZETH.DAT: " + c.why
                                 : "cannot write " + (scratch / "data" / "SAVE1").string() + ": " + c.why;
    EXPECT_EQ(told.said, "last-fleet: " + line + "\n");
    if (c.attempt == Save && fs::is_directory(data)) {
      std::vector<std::string> left;  // no temporary copy stays
      for (const auto& entry : fs::directory_iterator(data)) left.push_back(entry.path().filename().string());
      EXPECT_EQ(left, std::vector<std::string>{"SAVE1"});
    }
  }
}

// A data folder given as a relative path (FLEET_DATA=data, --data data) is
// named as the whole path it stands for.
TEST(DataFileFailures, ARelativeDataFolderIsNamedWhole) {
  const fs::path relative = "fleet_no_such_folder_for_this_test/data";
  ASSERT_FALSE(fs::exists(relative));
  const Told told = read_zeth(relative);
  EXPECT_EQ(codes_and_details(told.boxes), "#76 data\\ZETH.DAT; ");
  EXPECT_EQ(told.said, "last-fleet: data folder " + (fs::current_path() / relative).string() +
                           ": ZETH.DAT: No such file or directory (set FLEET_DATA to the folder that holds "
                           "ZETH.DAT)\n");
}

// Runs `attempt` in a child process that is not the superuser (the tests run
// as root, who may read and write anything), its standard error going to
// `said`. The child exits with 0 when `attempt` gave exactly `box`.
int as_another_user(const std::function<Told()>& attempt, const std::string& box, const fs::path& said) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int to = ::open(said.c_str(), O_WRONLY | O_TRUNC);
    if (to < 0 || ::dup2(to, 2) < 0) ::_exit(3);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    const Told told = attempt();
    ::_exit(codes_and_details(told.boxes) == box ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DataFileFailures, PermissionDeniedIsTheReasonGiven) {
  std::string unreachable;
  const std::optional<fs::path> place = testing::place_others_can_reach(unreachable);
  if (!place) GTEST_SKIP() << unreachable;
  const testing::ScratchFolder scratch("permission", *place);
  // Open to everyone but the files inside: the child may look but not touch.
  fs::permissions(scratch.path(), fs::perms::all);
  const fs::path data = a_data_folder(scratch.path());
  fs::permissions(data, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  std::ofstream(data / "ZETH.DAT") << "Sol,3";
  fs::permissions(data / "ZETH.DAT", fs::perms::owner_read | fs::perms::owner_write);
  const fs::path said = scratch / "said";
  std::ofstream(said) << "";

  EXPECT_EQ(as_another_user([&] { return read_zeth(data, false); },
                            "#75 data\\ZETH.DAT (cannot be read: Permission denied); ", said),
            0);
  const auto read_said = [&] {
    std::ifstream in(said);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(read_said(), "last-fleet: data folder " + data.string() + ": ZETH.DAT: Permission denied\n");

  EXPECT_EQ(as_another_user([&] { return save_slot(data, false); }, "#75 data\\SAVE1; ", said), 0);
  EXPECT_EQ(read_said(), "last-fleet: cannot write " + (data / "SAVE1").string() + ": Permission denied\n");
  EXPECT_FALSE(fs::exists(data / "SAVE1"));
}

}  // namespace
}  // namespace fleet
