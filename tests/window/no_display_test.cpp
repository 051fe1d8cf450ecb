// The desktop program started where there is no display to open.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "run_program.hpp"
#include "scratch_folder.hpp"

namespace fleet {
namespace {

// freeglut's own line says why, and nothing follows it: the sound device
// is not opened yet, so no clean-up of it can complain.
TEST(NoDisplay, OneLineAndStatusOne) {
  const testing::ScratchFolder scratch("no_display");
  const auto said = scratch.path() / "stderr.txt";
  const testing::ProgramRun run =
      testing::run_program({std::string(FLEET_BINARY_DIR) + "/last-fleet"},
                           {.stderr_file = said,
                            .environment = {"DISPLAY=", "ALSOFT_DRIVERS=null", "ASAN_OPTIONS=detect_leaks=0"},
                            .time_limit_seconds = 60});
  EXPECT_EQ(run.exit_code, 1);
  std::ifstream in(said);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(text.starts_with("freeglut (") && text.find("failed to open display") != std::string::npos)
      << text;
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "more than one line:\n" << text;
}

}  // namespace
}  // namespace fleet
