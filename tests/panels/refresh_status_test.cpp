/*
 * Checks refresh_status_panels on a fleet that starts from the new-game values. It covers how a
 * crew shortage is cut from the jobs and cruisers, how each stat is clamped along with the job
 * that limit stops, and how jobs, cruisers and the threat are capped. It also covers what the
 * refresh draws: value lines, bars, the policing cell, the deaths figure and the cruiser box. Each
 * case builds a fresh HeadlessGame and changes a few fields. It calls the refresh once, or twice
 * where a later call matters, then reads back game fields and the headless page's text, colours
 * and pixels.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "refresh_fixture.hpp"

namespace fleet::testing {
namespace {

// Turns a character code into a one-character string, so expected text can hold the code-page
// glyphs the panels print.
std::string g1(int code) { return std::string(1, static_cast<char>(code)); }

// Pairs a job's name with its member pointer, so a failed comparison names the job.
struct JobField {
  const char* name;
  float CrewRoster::*job;
};
// Lists the 11 job members, so expect_jobs can compare every job of a roster without naming them
// one by one.
constexpr std::array<JobField, 11> kJobs{{
    {"hydroponics", &CrewRoster::job_hydroponics},
    {"recycling", &CrewRoster::job_recycling},
    {"fleet_repair", &CrewRoster::job_fleet_repair},
    {"cruiser_build", &CrewRoster::job_cruiser_build},
    {"medicine", &CrewRoster::job_medicine},
    {"training", &CrewRoster::job_training},
    {"policing", &CrewRoster::job_policing},
    {"entertainer", &CrewRoster::job_entertainer},
    {"navigation", &CrewRoster::job_navigation},
    {"spies", &CrewRoster::job_spies},
    {"research", &CrewRoster::job_research},
}};

// Compares every job in kJobs and tags a mismatch with the case's context and the job's name.
void expect_jobs(const CrewRoster& actual, const CrewRoster& expected, const std::string& context) {
  for (const JobField& f : kJobs) {
    EXPECT_EQ(actual.*f.job, expected.*f.job) << context << ": " << f.name;
  }
}

// ---- the crew shortage ----

struct DeficitCase {
  // population and cruisers go into the counts and crew replaces the roster before the call. The
  // _after fields are what one refresh must leave, and free_after goes negative when the cuts fall
  // short.
  const char* name;
  int16_t population;
  int16_t cruisers;
  CrewRoster crew;
  CrewRoster crew_after;
  int16_t cruisers_after;
  int16_t free_after;
  const char* free_line;  // row 3 from column 62
};

// Aggregate initialisation fills all 11 jobs, giving 1100 assigned crew for kAll100 and 550 for
// kAll50.
const CrewRoster kAll100{100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
const CrewRoster kAll50{50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50};

// Worked numbers, with 18 crew per cruiser. 980 people against 1100 on jobs is 120 short; three
// cuts of 50 free 150, leaving 30 free. 500 people against 1100 is 600 short; every job drops to
// 50, so 500 - 550 = -50. 12 cruisers need 216 crew, and 100 people end with 10 cruisers: 100 -
// 180 = -80.
const DeficitCase kDeficits[] = {
    // Cruiser building, research and recycling each give 50; the rest keep theirs.
    {"120 short, every job 100", 980, 0, kAll100,
     CrewRoster{.job_hydroponics = 100,
                .job_recycling = 50,
                .job_fleet_repair = 100,
                .job_cruiser_build = 50,
                .job_medicine = 100,
                .job_training = 100,
                .job_policing = 100,
                .job_entertainer = 100,
                .job_navigation = 100,
                .job_spies = 100,
                .job_research = 50},
     0, 30, "Free: 30 "},
    // A job smaller than its cut gives only what it has.
    {"50 short, 30 building", 80, 0, CrewRoster{.job_cruiser_build = 30, .job_research = 100},
     CrewRoster{.job_cruiser_build = 0, .job_research = 50}, 0, 30, "Free: 30 "},
    // One cut per job and call: 50 stay short.
    {"600 short, every job 100", 500, 0, kAll100, kAll50, 0, -50, "Free:-50 "},
    // One cruiser in the shortage block, one in the check after it.
    {"100 people for 12 cruisers", 100, 12, CrewRoster{}, CrewRoster{}, 10, -80, "Free:-80 "},
    {"no shortage", 1100, 0, kAll100, kAll100, 0, 0, "Free: 0  "},
};

// Each case also reads the free-crew text at row 3, column 62, so a negative count shows as
// "Free:-50 ".
TEST(RefreshStatus, CutsACrewShortageOncePerJob) {
  for (const DeficitCase& c : kDeficits) {
    HeadlessGame h;
    Game& g = h.game;
    set_new_game_values(g);
    g.counts.population = c.population;
    g.counts.cruisers = c.cruisers;
    g.crew = c.crew;
    refresh_status_panels(g);
    expect_jobs(g.crew, c.crew_after, c.name);
    EXPECT_EQ(g.counts.cruisers, c.cruisers_after) << c.name;
    EXPECT_EQ(g.counts.free_crew, c.free_after) << c.name;
    EXPECT_EQ(h.text_at(3, 62, 9), c.free_line) << c.name;
  }
}

// The first call leaves 10 cruisers, as in the deficit table; the second takes two more, leaving
// 8, so free crew is 100 - 144 = -44.
TEST(RefreshStatus, RemovesTwoMoreCruisersOnTheNextCall) {
  HeadlessGame h;
  Game& g = h.game;
  set_new_game_values(g);
  g.counts.population = 100;
  g.counts.cruisers = 12;
  g.crew = CrewRoster{};
  refresh_status_panels(g);
  refresh_status_panels(g);
  EXPECT_EQ(g.counts.cruisers, 8);
  EXPECT_EQ(g.counts.free_crew, 100 - 8 * 18);
}

// ---- the clamps ----

struct ClampCase {
  // stat is the FleetStats member set before the call. job is a roster member the limit may stop:
  // job_after is 0 when it stops and its new-game count otherwise, such as 100 hydroponics or 500
  // training.
  const char* name;
  float FleetStats::*stat;
  float value;
  float value_after;
  float CrewRoster::*job;  // a job the clamp may stop (new-game count before)
  float job_after;
};

// Food at or above 140 is capped and stops hydroponics, while 139.9 keeps it. Water stops
// hydroponics only at 0 and is merely capped at 140. Zero fuel stops building; zero minerals stop
// repair, building, medicine and research; zero morale stops training and research. Condition,
// biohealth, skills, law and science are only clamped, with their jobs left as they were.
const ClampCase kClamps[] = {
    {"food exactly 140 stops hydroponics", &FleetStats::food, 140, 140, &CrewRoster::job_hydroponics, 0},
    {"food above 140", &FleetStats::food, 150.5f, 140, &CrewRoster::job_hydroponics, 0},
    {"food just below 140", &FleetStats::food, 139.9f, 139.9f, &CrewRoster::job_hydroponics, 100},
    {"food below 0", &FleetStats::food, -3, 0, &CrewRoster::job_hydroponics, 100},
    {"water exactly 0 stops hydroponics", &FleetStats::water, 0, 0, &CrewRoster::job_hydroponics, 0},
    {"water just above 0", &FleetStats::water, 0.1f, 0.1f, &CrewRoster::job_hydroponics, 100},
    {"water exactly 140 stays", &FleetStats::water, 140, 140, &CrewRoster::job_hydroponics, 100},
    {"water above 140", &FleetStats::water, 141, 140, &CrewRoster::job_hydroponics, 100},
    {"fuel exactly 0 stops building", &FleetStats::fuel, 0, 0, &CrewRoster::job_cruiser_build, 0},
    {"fuel above 140", &FleetStats::fuel, 200, 140, &CrewRoster::job_cruiser_build, 100},
    {"minerals 0 stop repair", &FleetStats::minerals, 0, 0, &CrewRoster::job_fleet_repair, 0},
    {"minerals 0 stop building", &FleetStats::minerals, 0, 0, &CrewRoster::job_cruiser_build, 0},
    {"minerals 0 stop medicine", &FleetStats::minerals, 0, 0, &CrewRoster::job_medicine, 0},
    {"minerals 0 stop research", &FleetStats::minerals, -2, 0, &CrewRoster::job_research, 0},
    {"morale 0 stops training", &FleetStats::morale, 0, 0, &CrewRoster::job_training, 0},
    {"morale 0 stops research", &FleetStats::morale, 0, 0, &CrewRoster::job_research, 0},
    {"morale 100", &FleetStats::morale, 100.5f, 100, &CrewRoster::job_training, 500},
    {"condition exactly 0 stays", &FleetStats::fleet_condition, 0, 0, &CrewRoster::job_fleet_repair, 50},
    {"condition below 0", &FleetStats::fleet_condition, -4, 0, &CrewRoster::job_fleet_repair, 50},
    {"condition exactly 100", &FleetStats::fleet_condition, 100, 100, &CrewRoster::job_fleet_repair, 50},
    {"biohealth below 0", &FleetStats::biohealth, -0.5f, 0, &CrewRoster::job_medicine, 50},
    {"skills above 100", &FleetStats::skills, 130, 100, &CrewRoster::job_training, 500},
    {"law below 0", &FleetStats::law_order, -1, 0, &CrewRoster::job_policing, 120},
    {"science above 100", &FleetStats::science, 101, 100, &CrewRoster::job_research, 800},
};

// Each case sets one stat on a new game and checks both its clamped value and the job's count
// after a single refresh.
TEST(RefreshStatus, ClampsWithTheirSenses) {
  for (const ClampCase& c : kClamps) {
    HeadlessGame h;
    Game& g = h.game;
    set_new_game_values(g);
    g.stats.*c.stat = c.value;
    refresh_status_panels(g);
    EXPECT_EQ(g.stats.*c.stat, c.value_after) << c.name;
    EXPECT_EQ(g.crew.*c.job, c.job_after) << c.name;
  }
}

// A job above 990 comes down to 990, and a negative job or a negative cruiser_progress rises to 0.
TEST(RefreshStatus, ClampsJobsAndProgress) {
  HeadlessGame h;
  Game& g = h.game;
  set_new_game_values(g);
  g.crew.job_spies = 1000;
  g.crew.job_entertainer = -20;
  g.counts.cruiser_progress = -5;
  refresh_status_panels(g);
  EXPECT_EQ(g.crew.job_spies, 990);
  EXPECT_EQ(g.crew.job_entertainer, 0);
  EXPECT_EQ(g.counts.cruiser_progress, 0);
}

struct CruiserCapCase {
  int16_t cruisers;
  int16_t cruisers_after;
  float build_after;
  float progress_after;
};

// At 90 cruisers or more the count is held at 90, and building crew and progress are zeroed. At 89
// the build of 100 and progress of 50 are kept; a count of -3 rises to 0 with building untouched.
TEST(RefreshStatus, AFullFleetStopsBuildingOnEveryCall) {
  const CruiserCapCase cases[] = {
      {89, 89, 100, 50},
      {90, 90, 0, 0},
      {95, 90, 0, 0},
      {-3, 0, 100, 50},
  };
  for (const CruiserCapCase& c : cases) {
    HeadlessGame h;
    Game& g = h.game;
    set_new_game_values(g);
    g.counts.cruisers = c.cruisers;
    g.counts.cruiser_progress = 50;
    refresh_status_panels(g);
    EXPECT_EQ(g.counts.cruisers, c.cruisers_after) << c.cruisers;
    EXPECT_EQ(g.crew.job_cruiser_build, c.build_after) << c.cruisers;
    EXPECT_EQ(g.counts.cruiser_progress, c.progress_after) << c.cruisers;
    // The stop is not one-off: with crew and progress restored, a further refresh zeroes them
    // again.
    if (c.cruisers_after == 90) {
      // The next call finds a new crew taken off again.
      g.crew.job_cruiser_build = 100;
      g.counts.cruiser_progress = 50;
      refresh_status_panels(g);
      EXPECT_EQ(g.crew.job_cruiser_build, 0);
      EXPECT_EQ(g.counts.cruiser_progress, 0);
    }
  }
}

// A threat of 25 is stored as 21. All 21 cells of row 22 from column 39 are drawn in colour 4,
// with glyph 0xB0 on odd cells and 0xB1 on even ones.
TEST(RefreshStatus, StoresAThreatAbove21As21) {
  HeadlessGame h;
  Game& g = h.game;
  set_new_game_values(g);
  g.voyage.enemy_approach = 25;
  refresh_status_panels(g);
  EXPECT_EQ(g.voyage.enemy_approach, 21);
  for (int i = 1; i <= 21; ++i) {
    EXPECT_EQ(h.text_at(22, 38 + i, 1), g1(i % 2 == 1 ? 0xB0 : 0xB1)) << "cell " << i;
    EXPECT_EQ(h.fg_at(22, 38 + i), 4) << "cell " << i;
  }
}

// ---- what it draws ----

TEST(RefreshStatus, DrawsTheValueLinesAndBars) {
  // One stat's value, its text row, the text expected from column 3, the colours of text and bar,
  // and the y of the bar's top row.
  struct Line {
    float FleetStats::*stat;
    float value;
    int row;
    std::string text;  // from column 3
    int text_colour;
    int bar_colour;
    int bar_y;
  };
  // The printed figure drops the fraction (49.7 shows 49, 82.25 shows 82), while the bar end is
  // rounded. The minerals line prints in colour 7 but its bar is drawn in 8.
  const std::vector<Line> lines = {
      {&FleetStats::food, 49.7f, 2, g1(0x15) + " Food 49 ", 10, 10, 35},
      {&FleetStats::water, 53, 4, g1(0x08) + " Water 53 ", 9, 9, 68},
      {&FleetStats::fuel, 44, 6, g1(0x0F) + " Rdiactvs 44 ", 5, 5, 99},
      {&FleetStats::minerals, 76.2f, 8, g1(0x05) + " Mtl/Chms 76 ", 7, 8, 130},
      {&FleetStats::fleet_condition, 82.25f, 10, g1(0x9D) + " Mechanix 82 ", 14, 14, 164},
      {&FleetStats::morale, 35, 12, g1(0x02) + " Morale 35 ", 12, 12, 193},
      {&FleetStats::biohealth, 69, 14, g1(0x03) + " BioHlth 69 ", 4, 4, 227},
      {&FleetStats::skills, 6, 16, g1(0x01) + " Skills 6 ", 13, 13, 258},
      {&FleetStats::law_order, 78, 18, g1(0x14) + " Law/Ordr 78 ", 6, 6, 290},
      {&FleetStats::science, 0, 20, g1(0xE4) + " Science 0 ", 3, 3, 321},
  };
  HeadlessGame h;
  Game& g = h.game;
  set_new_game_values(g);
  for (const Line& l : lines) g.stats.*l.stat = l.value;
  // Painting the whole screen in colour 7 first makes cleared areas read 0 and untouched ones stay
  // 7.
  h.platform.draw_line(0, 0, 639, 479, 7, LineKind::FilledBox);
  // Set to 1 before the call; the last check shows the refresh puts it back to 0.
  g.ui.adjust_step = 1;
  refresh_status_panels(g);

  for (const Line& l : lines) {
    EXPECT_EQ(h.text_at(l.row, 3, int(l.text.size())), l.text) << l.text;
    EXPECT_EQ(h.fg_at(l.row, 3), l.text_colour) << l.text;
    // The bar runs from x 15 to 15 + value (nearest pixel), six pixels high.
    const int end = int(std::nearbyint(15.0 + l.value));
    // Both the top row and the bottom row of each bar are checked.
    for (int y : {l.bar_y, l.bar_y + 5}) {
      EXPECT_EQ(pixel(h, 15, y), l.bar_colour) << l.text;
      EXPECT_EQ(pixel(h, end, y), l.bar_colour) << l.text;
      EXPECT_EQ(pixel(h, end + 1, y), 0) << l.text;
    }
    // Above each bar lies the cleared area (the food bar starts at its top).
    if (l.bar_y > 35) {
      EXPECT_EQ(pixel(h, 15, l.bar_y - 1), 0) << l.text;
    }
  }
  // The cleared bar area ends at x 160; the strip at the roster's right edge too.
  EXPECT_EQ(pixel(h, 160, 300), 0);
  EXPECT_EQ(pixel(h, 161, 300), 7);
  EXPECT_EQ(pixel(h, 620, 45), 0);
  EXPECT_EQ(g.ui.adjust_step, 0);
}

// Pins the page's print state the refresh ends with: colour 6, row 17, column 1.
TEST(RefreshStatus, LeavesColour6AtRow17) {
  HeadlessGame h;
  set_new_game_values(h.game);
  refresh_status_panels(h.game);
  const Page& page = h.platform.page();
  EXPECT_EQ(page.fg, 6);
  EXPECT_EQ(page.row, 17);
  EXPECT_EQ(page.column, 1);
}

struct PolicingCase {
  int16_t gate;
  float policing;
  std::string cell;  // row 16 from column 62
};

// With law at 20, gates 1 to 26 show "Calc%" and 73 + gate (1 gives 74, 26 gives 99), whatever the
// policing. From gate 27 the cell shows a glyph and the estimate's whole part, or nothing after
// the colon when policing is 0.
TEST(RefreshStatus, PolicingCellCountsDownToGate26) {
  const PolicingCase cases[] = {
      {1, 500, "Calc% 74 "},
      {20, 500, "Calc% 93 "},  // the roster panel alone would show the estimate here
      {26, 500, "Calc% 99 "},
      {26, 0, "Calc% 99 "},
      // (50 + 200 - 40) / 25 - 2 = 6.4
      {27, 500, g1(0x14) + ": 6" + std::string(5, ' ')},
      {27, 0, g1(0x14) + ":" + std::string(7, ' ')},
  };
  for (const PolicingCase& c : cases) {
    HeadlessGame h;
    Game& g = h.game;
    set_new_game_values(g);
    g.voyage.gate = c.gate;
    g.crew.job_policing = c.policing;
    g.stats.law_order = 20;
    refresh_status_panels(g);
    EXPECT_EQ(h.text_at(16, 62, 9), c.cell) << "gate " << c.gate << " policing " << c.policing;
    EXPECT_EQ(h.fg_at(16, 62), 6);
  }
}

// The population falls from 6001 to 5990, so -11 is printed at row 2, column 74. With accent 4 it
// is drawn in colour 5; with accent 3 it is drawn in 4.
TEST(RefreshStatus, DeathsFigureInRedOrOrange) {
  for (int16_t accent : {3, 4}) {
    HeadlessGame h;
    Game& g = h.game;
    set_new_game_values(g);
    g.ui.ui_colour = accent;
    g.counts.population_before_turn = 6001;
    g.counts.population = 5990;
    refresh_status_panels(g);
    EXPECT_EQ(h.text_at(2, 74, 6), "-11   ");
    for (int column = 74; column <= 76; ++column) EXPECT_EQ(h.fg_at(2, column), accent == 4 ? 5 : 4);
  }
}

// With no cruisers the box shows 0 aboard and a count of 0, the border colour 3 being checked at
// column 13. The area from (10, 370) to (210, 430), painted 7 beforehand, is cleared to 0 except
// for the crew-aboard text cell.
TEST(RefreshStatus, NoCruisersLeaveTheIconAreaEmpty) {
  HeadlessGame h;
  Game& g = h.game;
  set_new_game_values(g);
  g.counts.cruisers = 0;
  h.platform.draw_line(10, 370, 210, 430, 7, LineKind::FilledBox);
  refresh_status_panels(g);
  EXPECT_EQ(h.text_at(27, 21, 4), " 0  ");
  EXPECT_EQ(h.text_at(23, 13, 4), " 0 " + g1(0xCD));
  EXPECT_EQ(h.fg_at(23, 13), 3);
  // The crew aboard is printed into the icon area (row 27, columns 21 to 24).
  auto crew_aboard_cell = [](int x, int y) { return x >= 160 && x < 192 && y >= 416; };
  for (int y = 370; y <= 430; ++y) {
    for (int x = 10; x <= 210; ++x) {
      if (!crew_aboard_cell(x, y)) {
        ASSERT_EQ(pixel(h, x, y), 0) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace fleet::testing
