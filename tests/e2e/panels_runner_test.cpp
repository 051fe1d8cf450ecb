// The side panels through the headless runner: the first command screen of
// a new game, and the change markers after one "Wait..." turn.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/json_reader.hpp"
#include "e2e/runner_support.hpp"

namespace fleet {
namespace {

namespace fs = std::filesystem;
using testing::parse_state;
using testing::StateJson;
using namespace fleet::testing;

std::u32string widen(const std::string& ascii) { return std::u32string(ascii.begin(), ascii.end()); }

// What the runner shows and keeps after one run.
struct Screen {
  std::vector<std::u32string> rows;  // rows[0] is text row 1
  StateJson state;

  // `length` characters of text row `row` from `column` (both from 1).
  std::u32string at(int row, int column, int length) const {
    return rows.at(row - 1).substr(column - 1, length);
  }
  long long integer(const char* name) const { return testing::as_integer(state.at(name)); }
  float single(const char* name) const { return testing::as_float(state.at(name)); }
};

Screen screen_after(const std::string& name, const std::string& keys) {
  const ScratchFolder scratch = fresh_dir("panels_" + name);
  const fs::path& dir = scratch.path();
  const RunnerRun run =
      run_runner(dir, {"--clock", "1000", "--keys", new_game_keys() + " " + keys, "--text",
                       (dir / "text.txt").string(), "--state", (dir / "state.json").string()});
  EXPECT_EQ(run.exit_code, 0) << read_file(run.file("stderr"));

  Screen screen;
  for (const std::string& line : lines_of(read_file(dir / "text.txt"))) screen.rows.push_back(decode_utf8(line));
  screen.state = parse_state(read_file(dir / "state.json"));
  EXPECT_EQ(screen.rows.size(), 30u);
  for (const auto& row : screen.rows) EXPECT_EQ(row.size(), 80u);
  return screen;
}

TEST(PanelsRunner, NewGamePanels) {
  const Screen s = screen_after("new_game", "");
  ASSERT_EQ(s.rows.size(), 30u);
  const std::string population = std::to_string(s.integer("population"));
  const std::string free_crew = std::to_string(s.integer("population") - 12 * 18 - 3270);
  ASSERT_EQ(s.integer("free_crew"), s.integer("population") - 3486);

  const std::vector<std::u32string> stats = {
      U"§ Food 49 ",   U"◘ Water 53 ",   U"☼ Rdiactvs 44 ", U"♣ Mtl/Chms 76 ", U"¥ Mechanix 82 ",
      U"☻ Morale 35 ", U"♥ BioHlth 69 ", U"☺ Skills 6 ",    U"¶ Law/Ordr 78 ", U"Σ Science 5 ",
  };
  for (size_t i = 0; i < stats.size(); ++i) {
    const int row = 2 + 2 * int(i);
    EXPECT_EQ(s.at(row, 3, int(stats[i].size())), stats[i]) << "row " << row;
  }

  // Before the first turn of a fresh run the deaths figure reads the whole
  // population (nobody was counted before a turn).
  const std::vector<std::pair<int, std::u32string>> roster = {
      {2, widen("HUMANS: " + population + "-" + population + " ")},
      {3, widen("Free: " + free_crew + " ")},
      {4, U"Dead: 0      46 % "},
      {5, U"Recycling    900 "},
      {6, U"◘: -0   §: 1 "},
      {7, U"Hydroponics  100 "},
      {8, U"♣: -0   ¥: 1 "},
      {9, U"Fleet Repair 50 "},
      {10, U"♣: -5    22  %"},
      {11, U"Cruiser bld. 100 "},
      {12, U"♣: -0  ♥: 0  ☻: 0 "},
      {13, U"Medicine     50 "},
      {14, U"☺: 3  (-§) "},
      {15, U"Training     500 "},
      {16, U"Calc% 74 "},
      {17, U"Policing     120 "},
      {18, U"☻: 1  (-☺, -Σ) "},
      {19, U"Entertainer  250 "},
      {20, U"¥:+ if jumping "},
      {21, U"Navigation   200 "},
      {22, U"♣: -4   Σ: 2 "},
      {23, U"Research     800 "},
      {24, U"= (Classified) = "},
      {25, U"Anti Zeth-Ul "},
      {26, U"Spy Agents   200 "},
  };
  for (const auto& [row, text] : roster) EXPECT_EQ(s.at(row, 62, int(text.size())), text) << "row " << row;

  EXPECT_EQ(s.at(27, 21, 5), U" 216 ");
  EXPECT_EQ(s.at(23, 13, 5), U" 12 ═");
  EXPECT_EQ(s.single("usage_factor"), 0.535f);
}

// The whole command screen of a new game: frame, captions, header, threat
// bar, menu and marker.
TEST(PanelsRunner, NewGameCommandScreen) {
  const Screen s = screen_after("command_screen", "");
  ASSERT_EQ(s.rows.size(), 30u);

  EXPECT_EQ(s.at(1, 1, 21), U"╔═ Resources/Stats ═╗");
  EXPECT_EQ(s.at(1, 60, 21), U"╔══ Roster costs ═══╗");
  for (int row = 2; row <= 22; ++row) {
    for (int column : {1, 21, 60, 80}) EXPECT_EQ(s.at(row, column, 1), U"║") << row << "," << column;
  }
  // The cruiser count stands on the Cruisers box's top border from column 13.
  EXPECT_EQ(s.at(23, 1, 60), U"╠══ Cruisers 12 ════╩══════╗╔═════════════════════════════╗║");
  EXPECT_EQ(s.at(23, 80, 1), U"║");
  for (int row = 24; row <= 27; ++row) {
    for (int column : {1, 28, 29, 59, 60, 80}) {
      EXPECT_EQ(s.at(row, column, 1), U"║") << row << "," << column;
    }
  }
  EXPECT_EQ(s.rows[27], U"╚═ (18 crew each) ═════════╝╚════ Costs are estimates ════╝╚═══ (r) resets ════╝");

  // Header: the empty captain's name of the default new game, the home system.
  auto padded = [](std::u32string text) { return text + std::u32string(38 - text.size(), U' '); };
  EXPECT_EQ(s.at(1, 22, 38), padded(U"  Captain:"));
  EXPECT_EQ(s.at(2, 22, 38), padded(U"   System: Sol  ( 1 )"));

  // The threat bar: 18 cells from column 39, alternating light and medium shade.
  std::u32string cells;
  for (int i = 1; i <= 18; ++i) cells += (i % 2 == 1) ? U'░' : U'▒';
  EXPECT_EQ(s.at(22, 22, 38), U"TIME TIL ZETH-UL:" + cells + U"   ");

  // The menu at column 25 on every second row, the marker on "Assign Crew".
  const std::vector<std::pair<int, std::u32string>> menu = {
      {4, U"Assign Crew"},       {6, U"Mine Star System"},   {8, U"Hunt Nearby Zeth-Ul"},
      {10, U"Tax the Fleet"},    {12, U"Scrap One Cruiser"}, {14, U"Jump to New System"},
      {16, U"Wait..."},          {18, U"Save & Quit"},
  };
  for (const auto& [row, text] : menu) EXPECT_EQ(s.at(row, 25, int(text.size())), text) << "row " << row;
  EXPECT_EQ(s.at(4, 46, 1), U"◄");
  for (int row = 5; row <= 18; ++row) EXPECT_EQ(s.at(row, 46, 1), U" ") << "row " << row;
}

struct Marker {
  int row;
  const char* value;
  const char* before;
};

TEST(PanelsRunner, ChangeMarkersAfterOneWait) {
  // From "Assign Crew" down to "Wait..." and confirm.
  const Screen s = screen_after("wait", "down down down down down down enter");
  ASSERT_EQ(s.rows.size(), 30u);
  ASSERT_EQ(s.integer("hull_change"), 0);

  const Marker markers[] = {
      {2, "food", "food_before"},
      {4, "water", "water_before"},
      {6, "fuel", "fuel_before"},
      {8, "minerals", "minerals_before"},
      {10, "fleet_condition", "condition_before"},
      {12, "morale", "morale_before"},
      {14, "biohealth", "biohealth_before"},
      {16, "skills", "skills_before"},
      {18, "law_order", "law_before"},
      {20, "science", "science_before"},
  };
  for (const Marker& m : markers) {
    const double value = s.single(m.value);
    const double before = s.single(m.before);
    const long long size = std::llabs(static_cast<long long>(std::nearbyint(before - value)));
    const std::string sign = value > before ? "+" : value < before ? "-" : " ";
    const std::u32string expected = widen(sign + std::to_string(size) + " ");
    EXPECT_EQ(s.at(m.row, 17, int(expected.size())), expected) << m.value;
  }

  const long long deaths = s.integer("population_before_turn") - s.integer("population");
  const std::u32string figure = widen("-" + std::to_string(deaths) + " ");
  EXPECT_EQ(s.at(2, 74, int(figure.size())), figure);
}

}  // namespace
}  // namespace fleet
