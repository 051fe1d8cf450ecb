// End to end: a data folder with things that are not files where data files
// should be, and files missing. The run starts, goes on past each, and names
// each once on standard error: the boxes it answered in the runner's
// "error box #N: TEXT" lines, the folder each boxed file was looked for in,
// and the picture and sounds it goes on without, in the game's own lines.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/runner_support.hpp"
#include "test_support.hpp"

namespace fleet {
namespace {

namespace fs = std::filesystem;
using namespace fleet::testing;

TEST(DamagedDataRunner, NonFilesAndMissingFilesAreNamedOnceEachAndTheRunGoesOn) {
  const ScratchFolder scratch = fresh_dir("damaged_data");
  const fs::path& dir = scratch.path();
  const fs::path data = linked_data_folder(dir);
  for (const char* name : {"ZETH.DAT", "quotes.DAT", "zeth1.ogg", "title.jpg", "m_title.ogg"})
    fs::remove(data / name);
  ASSERT_EQ(::mkfifo((data / "ZETH.DAT").c_str(), 0600), 0);  // no writer: opening it used to hang
  fs::create_symlink("/dev/zero", data / "quotes.DAT");       // used to read without end
  fs::create_directory(data / "zeth1.ogg");                   // used to end the program

  // Yes to both boxes, the accent colour, then the title waits.
  const RunnerRun run =
      run_runner(dir, {"--clock", "36000", "--data", data.string(), "--keys", "box:yes box:yes space"});
  const std::string said = read_file(run.file("stderr"));
  EXPECT_EQ(run.exit_code, 0) << said;

  std::vector<std::string> lines = lines_of(said);
  std::sort(lines.begin(), lines.end());
  const std::string folder = "last-fleet: data folder " + fs::absolute(data).string();
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "error box #53: Line: 0 (in main module) File not found data\\ZETH.DAT (not a regular "
                "file) Continue?",
                "error box #53: Line: 0 (in main module) File not found data\\quotes.DAT (not a regular "
                "file) Continue?",
                folder + ": ZETH.DAT: not a regular file",
                folder + ": quotes.DAT: not a regular file",
                "last-fleet: picture data\\title.jpg not shown: not found",
                "last-fleet: sound data\\m_title.ogg not played: not found",
                "last-fleet: sound data\\zeth1.ogg not played: not a regular file",
            }));
}

// A runner copied into a folder of its own finds no data beside it: the
// line that names the folder says how to point it at its data.
TEST(DamagedDataRunner, ARunnerCopiedAwayFromItsDataSaysHowToFindIt) {
  const ScratchFolder scratch = fresh_dir("copied_runner");
  const fs::path runner = scratch / "fleet-headless";
  fs::copy_file(fs::path(FLEET_BINARY_DIR) / "fleet-headless", runner);
  const ProgramRun run = run_program({runner.string(), "--clock", "36000", "--keys", "box:yes box:yes space"},
                                     {.stderr_file = scratch / "stderr", .environment = {"FLEET_DATA="}});
  const std::string said = read_file(scratch / "stderr");
  EXPECT_EQ(run.exit_code, 0) << said;
  EXPECT_NE(
      said.find("last-fleet: data folder " + (scratch / "data").string() +
                ": ZETH.DAT: No such file or directory (set FLEET_DATA to the folder that holds ZETH.DAT)\n"),
      std::string::npos)
      << said;
}

}  // namespace
}  // namespace fleet
