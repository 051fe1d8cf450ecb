/*
 * Each test builds a fresh HeadlessGame, loads the new-game values, changes at most a few fields,
 * draws the roster-costs panel once, then reads characters and foreground colours back from the
 * text grid by row and column. The draw also writes into the game: free crew, the usage factor and
 * several ui switches. The tests check those fields too. Table-driven cases make a new game on
 * each round, so no value from one draw can reach the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refresh_fixture.hpp"

namespace fleet::testing {
namespace {

// Builds a one-character string from a code, so glyph bytes can be spliced into expected text
// beside ordinary letters.
std::string g1(int code) { return std::string(1, static_cast<char>(code)); }
// Pads an expected row out to the 18 columns the panel fills.
std::string blanks(int n) { return std::string(n, ' '); }

// Columns 62 to 79 of rows 2 to 26 after one draw with the new-game values
// (population 6050).
TEST(RosterCostsPanel, NewGameFigures) {
  HeadlessGame h;
  Game& g = h.game;
  set_new_game_values(g);
  draw_roster_costs_panel(g);

  // Each entry holds a row and its full 18 characters from column 62. For example, row 2 is the 15
  // characters of "HUMANS: 6050   " plus three blanks.
  const std::vector<std::pair<int, std::string>> rows = {
      {2, "HUMANS: 6050   " + blanks(3)},
      {3, "Free: 2564 " + blanks(7)},
      {4, "Dead: 0 " + blanks(4) + " 46 % "},
      {5, "Recycling    900 " + blanks(1)},
      {6, g1(0x08) + ": -0   " + g1(0x15) + ": 1 " + blanks(5)},
      {7, "Hydroponics  100 " + blanks(1)},
      {8, g1(0x05) + ": -0   " + g1(0x9D) + ": 1 " + blanks(5)},
      {9, "Fleet Repair 50 " + blanks(2)},
      {10, g1(0x05) + ": -5    22  %" + blanks(4)},
      {11, "Cruiser bld. 100 " + blanks(1)},
      {12, g1(0x05) + ": -0  " + g1(0x03) + ": 0  " + g1(0x02) + ": 0 "},
      {13, "Medicine     50 " + blanks(2)},
      {14, g1(0x01) + ": 3  (-" + g1(0x15) + ")" + blanks(8)},
      {15, "Training     500 " + blanks(1)},
      {16, "Calc% 81 " + blanks(9)},
      {17, "Policing     120 " + blanks(1)},
      {18, g1(0x02) + ": 1  (-" + g1(0x01) + ", -" + g1(0xE4) + ")" + blanks(4)},
      {19, "Entertainer  250 " + blanks(1)},
      {20, g1(0x9D) + ":+ if jumping" + blanks(4)},
      {21, "Navigation   200 " + blanks(1)},
      {22, g1(0x05) + ": -4   " + g1(0xE4) + ": 2 " + blanks(5)},
      {23, "Research     800 " + blanks(1)},
      {24, "= (Classified) =" + blanks(2)},
      {25, "Anti Zeth-Ul" + blanks(6)},
      {26, "Spy Agents   200 " + blanks(1)},
  };
  for (const auto& [row, text] : rows) {
    // Checks the table itself first, so a miscounted literal stops the test instead of showing up
    // as a confusing text mismatch.
    ASSERT_EQ(text.size(), 18u) << "row " << row;
    EXPECT_EQ(h.text_at(row, 62, 18), text) << "row " << row;
  }
  // The free count follows from this: population 6050, minus these 216, minus the 3270 crew on the
  // eleven jobs above (900+100+50+100+50+500+120+250+200+800+200), leaves the 2564 on row 3.
  EXPECT_EQ(h.text_at(27, 21, 6), " 216  ");
  // Compared exactly as a float, so the panel must reach this value bit for bit.
  EXPECT_EQ(g.usage_factor, 0.535f);
  EXPECT_EQ(g.counts.free_crew, 2564);

  // Row, column and palette index of the first cell of each coloured run; the cells in between are
  // not checked.
  const struct {
    int row, column, colour;
  } colours[] = {
      {2, 62, 15},  {3, 62, 15},  {4, 62, 4},   {4, 75, 15}, {5, 62, 15},  {6, 62, 9},   {6, 70, 10},
      {8, 62, 7},   {8, 70, 14},  {10, 62, 7},  {10, 71, 7}, {12, 62, 7},  {12, 69, 4},  {12, 75, 12},
      {14, 62, 13}, {14, 68, 15}, {14, 70, 10}, {16, 62, 6}, {18, 62, 12}, {18, 70, 13}, {18, 74, 3},
      {20, 62, 14}, {22, 62, 7},  {22, 70, 3},  {24, 62, 8}, {27, 22, 15},
  };
  for (const auto& c : colours) EXPECT_EQ(h.fg_at(c.row, c.column), c.colour) << c.row << "," << c.column;

  // The text colour and cursor position that the draw leaves on the page are part of the pinned
  // behaviour.
  const Page& page = h.platform.page();
  EXPECT_EQ(page.fg, 8);
  EXPECT_EQ(page.row, 25);
  EXPECT_EQ(page.column, 1);
}

// Free crew of 50 or more keeps colour 15, 1 to 49 takes 5, and 0 or below takes 4. Each boundary
// is tested from both sides.
TEST(RosterCostsPanel, FreeCrewColour) {
  const struct {
    int free_crew;
    int colour;
  } cases[] = {{2564, 15}, {50, 15}, {49, 5}, {1, 5}, {0, 4}, {-30, 4}};
  for (const auto& c : cases) {
    HeadlessGame h;
    Game& g = h.game;
    set_new_game_values(g);
    // The population is chosen so that the draw computes exactly the wanted free count: 3486 + 49
    // = 3535, or 3486 - 30 = 3456 for a negative count.
    g.counts.population = static_cast<int16_t>(3486 + c.free_crew);  // 216 aboard, 3270 on jobs
    draw_roster_costs_panel(g);
    EXPECT_EQ(g.counts.free_crew, c.free_crew);
    // Both the label and the number after it must take the chosen colour.
    EXPECT_EQ(h.text_at(3, 62, 5), "Free:");
    EXPECT_EQ(h.fg_at(3, 62), c.colour) << c.free_crew;
    EXPECT_EQ(h.fg_at(3, 67), c.colour) << c.free_crew;
  }
}

struct Cell {
  int row;
  int column;
  std::string text;
};

// change runs after the new-game values and before the draw; name only labels failures.
struct EstimateCase {
  const char* name;
  void (*change)(Game&);
  std::vector<Cell> cells;
};

TEST(RosterCostsPanel, Estimates) {
  const std::vector<EstimateCase> cases = {
      // Water term 1.5515, food 0.25 + 1.5.
      {"hydroponics 300",
       [](Game& g) { g.crew.job_hydroponics = 300; },
       {{6, 62, g1(0x08) + ": -2 "}, {6, 70, g1(0x15) + ": 2 "}}},
      // Science makes the water term negative: a token cost of 1, and the
      // food gain still counts science (3 + 0.5).
      {"hydroponics 100, science 60",
       [](Game& g) { g.stats.science = 60; },
       {{6, 62, g1(0x08) + ": -1 "}, {6, 70, g1(0x15) + ": 4 "}}},
      // Usage factor 0.37: water term 2.146; food 3 + 3.5 rounds to even.
      {"hydroponics 700, science 60",
       [](Game& g) {
         g.stats.science = 60;
         g.crew.job_hydroponics = 700;
       },
       {{6, 62, g1(0x08) + ": -2 "}, {6, 70, g1(0x15) + ": 6 "}}},
      {"no hydroponics",
       [](Game& g) { g.crew.job_hydroponics = 0; },
       {{6, 62, g1(0x08) + ": -0 "}, {6, 70, g1(0x15) + ": 0 "}}},
      // The minerals term rounds to -2 and drops out; the 2 of a working crew stays.
      {"cruiser building with skills 100",
       [](Game& g) { g.stats.skills = 100; },
       {{10, 62, g1(0x05) + ": -2 "}, {10, 70, " 51  %"}}},
      {"no cruiser building",
       [](Game& g) { g.crew.job_cruiser_build = 0; },
       {{10, 62, g1(0x05) + ": -0 "}, {10, 70, " 0   %"}}},
      {"no recycling", [](Game& g) { g.crew.job_recycling = 0; }, {{4, 74, " 0 % "}}},
      {"gate 19", [](Game& g) { g.voyage.gate = 19; }, {{16, 62, "Calc% 99 "}}},
      {"gate 20 without police",
       [](Game& g) {
         g.voyage.gate = 20;
         g.crew.job_policing = 0;
       },
       {{16, 62, g1(0x14) + ":     "}}},
      // (12 + 200 - 156) / 25 - 2 = 0.24
      {"gate 20 with police", [](Game& g) { g.voyage.gate = 20; }, {{16, 62, g1(0x14) + ": 0    "}}},
      {"dead", [](Game& g) { g.counts.population = 6038; }, {{2, 62, "HUMANS: 6038"}, {4, 62, "Dead: 12 "}}},
  };
  for (const EstimateCase& c : cases) {
    HeadlessGame h;
    Game& g = h.game;
    set_new_game_values(g);
    c.change(g);
    draw_roster_costs_panel(g);
    for (const Cell& cell : c.cells) {
      // Only the given stretch of a row is compared, so a case need not restate the rest of the
      // panel.
      EXPECT_EQ(h.text_at(cell.row, cell.column, int(cell.text.size())), cell.text)
          << c.name << " at " << cell.row << "," << cell.column;
    }
  }
}

// Every draw recomputes the estimate switches in g.ui from the crews and stats. Science 60 turns
// the hydroponics floor on. A later draw with science 5 and no cruiser crew turns the floor and
// both cruiser switches back off.
TEST(RosterCostsPanel, SwitchesFollowTheirCrews) {
  HeadlessGame h;
  Game& g = h.game;
  set_new_game_values(g);
  g.stats.science = 60;
  draw_roster_costs_panel(g);
  EXPECT_EQ(g.ui.est_hydro_floor, 1);
  EXPECT_EQ(g.ui.est_hydro_on, 1);  // back on for the food gain
  EXPECT_EQ(g.ui.est_cruiser_cost_on, 1);

  // Nothing carries over to the next draw.
  g.stats.science = 5;
  g.crew.job_cruiser_build = 0;
  draw_roster_costs_panel(g);
  EXPECT_EQ(g.ui.est_hydro_floor, 0);
  EXPECT_EQ(g.ui.est_cruiser_on, 0);
  EXPECT_EQ(g.ui.est_cruiser_cost_on, 0);
}

}  // namespace
}  // namespace fleet::testing
