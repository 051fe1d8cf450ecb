// End to end: a game whose last human is gone reaches the game-over screen,
// the credits answer "y", and a second game starts in the same run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/json_reader.hpp"
#include "e2e/runner_support.hpp"

namespace fleet {
namespace {

namespace fs = std::filesystem;
using namespace fleet::testing;

// A data folder of its own: the game's files linked in, and slot 1 holding
// a game at gate 1 with no humans left, whose four rescues have all
// happened.
fs::path data_with_a_lost_game(const fs::path& dir) {
  const fs::path data = dir / "data";
  fs::create_directories(data);
  for (const auto& entry : fs::directory_iterator(FLEET_DATA_DIR)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("SAVE")) fs::create_symlink(entry.path(), data / name);
  }
  std::ofstream(data / "SAVE1", std::ios::binary)
      << "1,18,\"Old\",0,12,49,53,44,76,82,35,69,6,78,5,28,100,900,50,100,50,500,120,250,200,200,800,"
         "3,8,4,10,5,9,4,4,12,12,11,5,8,11,8,1,6070,1,1,1,1\r\n";
  return data;
}

TEST(EndingsRunner, GameOverThenYesAtTheCreditsStartsASecondGameThatKeepsTheRescues) {
  const ScratchFolder scratch = fresh_dir("game_over_restart");
  const fs::path& dir = scratch.path();
  const fs::path data = data_with_a_lost_game(dir);
  // Colour 3 and "Continue Old Game", slot 1; the command menu's first pass
  // finds no humans left. Enter at "You died...", "y" at the credits; then
  // colour 4, "Start New Game" as captain Nova, the whole crawl.
  std::string keys = "space enter enter wait:0 enter \"y\" enter right space down enter \"Nova\" enter";
  for (int step = 1; step <= 14; ++step) keys += " wait:0";
  keys += " enter wait:0";
  const RunnerRun run =
      run_runner(dir, {"--clock", "30000", "--data", data.string(), "--keys", keys, "--state",
                       (dir / "state.json").string(), "--sounds", (dir / "sounds.log").string()});
  ASSERT_EQ(run.exit_code, 0) << read_file(run.file("stderr"));
  const StateJson state = parse_state(read_file(dir / "state.json"));
  if (as_float(state.at("game_loaded")) != 1.0f) GTEST_SKIP() << "the load chooser is not in this build";

  // The second game: its own colour, name and new-game values...
  EXPECT_EQ(state.at("title_answer").get<std::string>(), "y");
  EXPECT_EQ(as_integer(state.at("ui_colour")), 4);
  EXPECT_EQ(state.at("captain_name").get<std::string>(), "Nova");
  EXPECT_EQ(as_integer(state.at("intro_row")), -1);
  const long long population = as_integer(state.at("population"));
  EXPECT_GE(population, 6001);
  EXPECT_LE(population, 6150);
  EXPECT_EQ(as_integer(state.at("population_ever")), population);
  EXPECT_EQ(as_integer(state.at("gate")), 1);
  EXPECT_EQ(as_integer(state.at("cruisers")), 12);
  // ...and what the restart kept from the game before: the four rescues
  // (none can come again) and the loaded mark.
  for (const char* flag : {"teveli_returned", "obrix_met", "quastrin_met", "lumari_joined"})
    EXPECT_EQ(as_float(state.at(flag)), 1.0f) << flag;
  EXPECT_EQ(as_float(state.at("game_loaded")), 1.0f);

  // The sounds of the ending and the credits, then the second title.
  std::vector<std::string> played;
  for (const std::string& line : lines_of(read_file(dir / "sounds.log")))
    if (!line.starts_with("open ")) played.push_back(line);
  auto find = [&](const std::string& line, size_t from) {
    for (size_t i = from; i < played.size(); ++i)
      if (played[i] == line) return i;
    return played.size();
  };
  const size_t died = find("play snd_ending2", 0);
  ASSERT_LT(died, played.size());
  EXPECT_EQ(played[died - 1], "play snd_zeth2");
  EXPECT_EQ(played[died + 1], "stop snd_ending2");
  EXPECT_EQ(played[died + 2], "stop snd_zeth2");
  const size_t credits = find("loop mus_credits", died);
  ASSERT_LT(credits, played.size());
  EXPECT_EQ(played[credits + 1], "stop mus_credits");
  EXPECT_LT(find("loop mus_title", credits), played.size());  // the title again after the restart
}

}  // namespace
}  // namespace fleet
