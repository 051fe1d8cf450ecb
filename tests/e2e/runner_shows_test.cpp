// End to end: what the runner writes is what a player of the desktop
// program sees and gets.
#include <gtest/gtest.h>

#include <string>

#include "e2e/json_reader.hpp"
#include "e2e/runner_support.hpp"

namespace {

using namespace fleet::testing;

// Hyperspace draws its tunnel over the whole middle of the screen, where
// the jump menu's box stood: the text dump shows none of that box.
TEST(RunnerShows, NoTextOfTheJumpMenuUnderHyperspace) {
  const ScratchFolder scratch = fresh_dir("shows_jump");
  const fs::path& out = scratch.path();
  const RunnerRun run =
      run_runner(out, {"--clock", "36000", "--keys",
                       "space down enter enter esc down down down down down enter enter space", "--text",
                       (out / "text.txt").string()});
  ASSERT_EQ(run.exit_code, 0) << read_file(run.file("stderr"));
  const std::vector<std::string> rows = lines_of(read_file(out / "text.txt"));
  ASSERT_EQ(rows.size(), 30u);
  const std::u32string row9 = decode_utf8(rows[8]);
  ASSERT_EQ(row9.size(), 80u);
  // The frames of the side panels stay; between them nothing is left.
  EXPECT_EQ(row9.substr(21, 38), std::u32string(38, U' ')) << rows[8];
  EXPECT_EQ(row9.find(U'\u2550'), std::u32string::npos) << rows[8];
}

// A name typed with letters the keyboard filter drops gives the name a
// player of the desktop program gets.
TEST(RunnerShows, ANameTypedBeyondAsciiIsTheNameTheDesktopGives) {
  const ScratchFolder scratch = fresh_dir("shows_name");
  const fs::path& out = scratch.path();
  const RunnerRun run =
      run_runner(out, {"--clock", "36000", "--keys", "space down enter \"Zoé\" enter esc", "--state",
                       (out / "state.json").string(), "--text", (out / "text.txt").string()});
  ASSERT_EQ(run.exit_code, 0) << read_file(run.file("stderr"));
  const StateJson state = parse_state(read_file(out / "state.json"));
  EXPECT_EQ(state.at("captain_name").get<std::string>(), "Zo");
  const std::vector<std::string> rows = lines_of(read_file(out / "text.txt"));
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(decode_utf8(rows[0]).substr(31, 4), U" Zo ") << rows[0];
}

}  // namespace
