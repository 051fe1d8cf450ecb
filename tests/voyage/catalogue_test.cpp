// The star-system catalogue: reading ZETH.DAT, the resource rules, yield
// levels, danger scores and safe access to the tables.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "catalogue_variant.hpp"
#include "voyage/voyage.hpp"
#include "voyage_support.hpp"

namespace fleet {
namespace {

using testing::catalogue_with;
using testing::DataFolder;
using testing::FieldChange;
using testing::fixture_dir;
using testing::HeadlessGame;

// Loads the "full" fixture folder once and checks seven chosen records field by field against the
// values that fixture is known to hold. Records 1 to 3 cover a quoted name, a name with a comma
// and stored halves rounding to even; 10 covers fields spread over lines; 40, 99 and 100 cover the
// far end of the table.
TEST(Catalogue, ReadsEveryRecordFieldByField) {
  HeadlessGame h(fixture_dir("full"));
  load_star_systems(h.game);
  const StarSystem& s = h.game.systems;

  struct Case {
    int n;
    std::string name;
    int planets, code, colour;
    std::string yield;
  };
  const Case cases[] = {
      {1, "Sol Haven", 9, 8, 14, "Medium"},
      {2, "Kell, Outer", 3, 2, 4, "High"},        // quoted: the comma belongs to the name
      {3, "Tie Point", 2, 4, 4, "Low"},           // 2.5, 3.5, 4.5 stored ties to even
      {10, "System 10", 10, 1, 10, "Very High"},  // fields spread over three lines
      {40, "System 40", 10, 4, 15, "Medium"},
      {99, "System 99", 0, 0, 3, "Medium"},
      {100, "System 100", 1, 1, 4, "High"},
  };
  for (const auto& c : cases) {
    // Tags every failure below with the record number, so a wrong field names its record.
    SCOPED_TRACE(c.n);
    EXPECT_EQ(s.system_names[c.n], c.name);
    EXPECT_EQ(s.system_planets[c.n], c.planets);
    EXPECT_EQ(s.system_resource_code[c.n], c.code);
    EXPECT_EQ(s.system_star_colour[c.n], c.colour);
    EXPECT_EQ(s.system_yield[c.n], c.yield);
  }
  // Entries 0 and 101..105 are never filled.
  for (int n : {0, 101, 105}) {
    EXPECT_EQ(s.system_names[n], "");
    EXPECT_EQ(s.system_planets[n], 0);
    EXPECT_EQ(s.system_yield[n], "");
  }
  // The full fixture reads with no box at all, so any box here means the reading went wrong.
  EXPECT_TRUE(h.backend.error_boxes().empty());
}

// A harvest lowers a level in the table, faked here by writing "Dead" by hand; a second load
// writes every yield afresh from the file, so record 1 is "Medium" again.
TEST(Catalogue, ReloadRestoresLevelsLoweredByHarvests) {
  HeadlessGame h(fixture_dir("full"));
  load_star_systems(h.game);
  h.game.systems.system_yield[1] = "Dead";
  load_star_systems(h.game);
  EXPECT_EQ(h.game.systems.system_yield[1], "Medium");
}

TEST(Catalogue, MissingFileIsOneErrorNamingItAndPlayGoesOn) {
  HeadlessGame h(fixture_dir("no-such-folder-inside"));
  // Set before the load so the test can show that a file that cannot be opened leaves earlier
  // contents as they were (record 7 keeps "Kept") and reads nothing new (record 1 stays empty).
  h.game.systems.system_names[7] = "Kept";
  load_star_systems(h.game);

  ASSERT_EQ(h.backend.error_boxes().size(), 1u);
  const auto& box = h.backend.error_boxes()[0];
  // Either code is accepted, since the test does not fix which of the two the platform reports for
  // a folder that is not there.
  EXPECT_TRUE(box.code == error::kFileNotFound || box.code == error::kPathNotFound) << box.code;
  EXPECT_NE(box.text.find("ZETH.DAT"), std::string::npos) << box.text;
  EXPECT_EQ(h.game.systems.system_names[7], "Kept");
  EXPECT_EQ(h.game.systems.system_names[1], "");
}

// The short fixture ends inside record 4, after its name and planets and before its star colour.
// The end of input gives one box; fields read before it are stored, and everything after keeps the
// earlier values set here.
TEST(Catalogue, ShortFileIsOneErrorAndKeepsWhatWasRead) {
  HeadlessGame h(fixture_dir("short"));
  // Values of an earlier reading (a restart) stay where nothing was read.
  h.game.systems.system_star_colour[4] = 11;
  h.game.systems.system_yield[4] = "Earlier";
  h.game.systems.system_names[50] = "Earlier";
  load_star_systems(h.game);

  ASSERT_EQ(h.backend.error_boxes().size(), 1u);
  const auto& box = h.backend.error_boxes()[0];
  EXPECT_EQ(box.code, error::kInputPastEnd);
  EXPECT_NE(box.text.find("ZETH.DAT"), std::string::npos) << box.text;

  const StarSystem& s = h.game.systems;
  EXPECT_EQ(s.system_names[3], "Tie Point");
  EXPECT_EQ(s.system_yield[3], "Low");
  EXPECT_EQ(s.system_names[4], "System 4");
  EXPECT_EQ(s.system_planets[4], 4);
  EXPECT_EQ(s.system_star_colour[4], 11);
  EXPECT_EQ(s.system_yield[4], "Earlier");
  EXPECT_EQ(s.system_names[50], "Earlier");
}

// The overflow fixture holds a planet count too large to store in record 5. That gives one
// overflow box, stores 0 and reading goes on: record 5's resource code and record 100 are still
// read.
TEST(Catalogue, NumberOutOfRangeIsOverflowStoresZeroAndReadingGoesOn) {
  HeadlessGame h(fixture_dir("overflow"));
  load_star_systems(h.game);
  ASSERT_EQ(h.backend.error_boxes().size(), 1u);
  EXPECT_EQ(h.backend.error_boxes()[0].code, error::kOverflow);
  EXPECT_EQ(h.game.systems.system_planets[5], 0);
  EXPECT_EQ(h.game.systems.system_resource_code[5], 5);
  EXPECT_EQ(h.game.systems.system_names[100], "System 100");
}

// Values no screen can draw: one box when the file is read, naming the file,
// the record and the field; the value is then made safe where the game can
// use it, or (an unknown yield level) kept with its harmless behaviour.
TEST(Catalogue, ValuesOutsideTheirRangesAreOneBoxAtReadingAndMadeSafe) {
  struct Expected {
    int record;
    int planets, code, colour;
    const char* yield;
  };
  struct Case {
    const char* what;
    std::vector<FieldChange> changes;
    // Each pair is an error code and the detail the platform records for that box; the detail must
    // also appear inside the box's full text.
    std::vector<std::pair<int, std::string>> boxes;  // code and detail
    std::vector<Expected> after;
  };
  // Field 3 is the star colour. Setting it to 99 in all 100 records makes the box list the first
  // four records, then "and 96 more values".
  std::vector<FieldChange> colour_99_everywhere;
  for (int n = 1; n <= 100; ++n) colour_99_everywhere.push_back({n, 3, "99"});
  // Values outside a range are clamped to its nearest end. Colour 99 or 16 becomes 15 and -1
  // becomes 0; planets 11 become 10 and -3 become 0; resource code 9 becomes 8 and -1 becomes 0.
  // 8.5 is stored as 8 (ties to even) and is in range, so it is not listed; 15.5 is stored as 16,
  // so it is listed as 16. A yield level shows an unprintable byte as "?" and is cut to 20
  // characters followed by "...".
  const Case cases[] = {
      {"Sol's star colour 99",
       {{1, 3, "99"}},
       {{error::kIllegalFunctionCall, "data\\ZETH.DAT record 1: star colour 99"}},
       {{1, 9, 8, 15, "Medium"}}},
      {"star colour 16 in systems 2 to 5",
       {{2, 3, "16"}, {3, 3, "16"}, {4, 3, "16"}, {5, 3, "16"}},
       {{error::kIllegalFunctionCall,
         "data\\ZETH.DAT record 2: star colour 16\nrecord 3: star colour 16\nrecord 4: star colour 16\n"
         "record 5: star colour 16"}},
       {{2, 2, 8, 15, "High"}, {5, 2, 4, 15, "Medium"}, {6, 2, 2, 15, "Low"}}},
      {"11 planets in systems 2 to 5",
       {{2, 1, "11"}, {3, 1, "11"}, {4, 1, "11"}, {5, 1, "11"}},
       {{error::kIllegalFunctionCall,
         "data\\ZETH.DAT record 2: planets 11\nrecord 3: planets 11\nrecord 4: planets 11\nrecord 5: planets "
         "11"}},
       {{2, 10, 8, 14, "High"}, {4, 10, 1, 4, "Low"}}},
      {"planets 40000: the overflow of the reading, then 0",
       {{2, 1, "40000"}},
       {{error::kOverflow, "data\\ZETH.DAT record 2: planets 40000"}},
       {{2, 0, 8, 14, "High"}}},
      {"an overflow and a value out of range: the reading's box, then the file's",
       {{2, 2, "-1e9"}, {3, 3, "-1"}},
       {{error::kOverflow, "data\\ZETH.DAT record 2: resource code -1000000000"},
        {error::kIllegalFunctionCall, "data\\ZETH.DAT record 3: star colour -1"}},
       {{2, 2, 0, 14, "High"}, {3, 1, 3, 0, "Medium"}}},
      {"below and above every range in one record, rounded as stored",
       {{7, 1, "-3"}, {7, 2, "8.5"}, {7, 3, "15.5"}},
       {{error::kIllegalFunctionCall, "data\\ZETH.DAT record 7: planets -3\nrecord 7: star colour 16"}},
       {{7, 0, 8, 15, "Medium"}}},
      {"resource code 9 and -1",
       {{8, 2, "9"}, {9, 2, "-1"}},
       {{error::kIllegalFunctionCall,
         "data\\ZETH.DAT record 8: resource code 9\nrecord 9: resource code -1"}},
       {{8, 1, 8, 4, "Medium"}, {9, 1, 0, 4, "Low"}}},
      {"yield levels that are none of the six stay as they are",
       {{3, 4, "very high"}, {4, 4, "\"High \""}, {5, 4, "\"Very\x07High and then some more words\""}},
       {{error::kIllegalFunctionCall,
         "data\\ZETH.DAT record 3: yield level \"very high\"\nrecord 4: yield level \"High \"\n"
         "record 5: yield level \"Very?High and then s...\""}},
       {{3, 1, 3, 4, "very high"}, {4, 0, 1, 4, "High "}}},
      {"a hundred bad values: four listed and the count of the rest",
       colour_99_everywhere,
       {{error::kIllegalFunctionCall,
         "data\\ZETH.DAT record 1: star colour 99\nrecord 2: star colour 99\nrecord 3: star colour 99\n"
         "record 4: star colour 99\nand 96 more values"}},
       {{1, 9, 8, 15, "Medium"}, {100, 7, 8, 15, "Very High"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With whole_data false, the fresh folder holds only the changed ZETH.DAT. It is removed at
    // the end of each iteration, so cases never see one another's files.
    const DataFolder data("values", catalogue_with(c.changes), false);
    HeadlessGame h(data.path);
    load_star_systems(h.game);

    const auto& boxes = h.backend.error_boxes();
    ASSERT_EQ(boxes.size(), c.boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
      EXPECT_EQ(boxes[i].code, c.boxes[i].first);
      // The recorded detail must match exactly, while the box text only has to contain it, because
      // the box adds words around the detail.
      EXPECT_EQ(h.platform.errors()[i].detail, c.boxes[i].second);
      EXPECT_NE(boxes[i].text.find(c.boxes[i].second), std::string::npos) << boxes[i].text;
    }
    const StarSystem& s = h.game.systems;
    for (const Expected& e : c.after) {
      SCOPED_TRACE(e.record);
      const auto n = static_cast<size_t>(e.record);
      EXPECT_EQ(s.system_planets[n], e.planets);
      EXPECT_EQ(s.system_resource_code[n], e.code);
      EXPECT_EQ(s.system_star_colour[n], e.colour);
      EXPECT_EQ(s.system_yield[n], e.yield);
    }
    // Record 100 of the game's own file is "Groombridge". Finding it shows the boxes did not stop
    // the reading before the last record.
    EXPECT_EQ(s.system_names[100], "Groombridge") << "reading went on to the end";
  }
}

// "No" in the box ends the program, as in every box.
TEST(Catalogue, NoInTheValuesBoxEndsTheProgram) {
  // A star colour of 99 in record 1 raises the values box, and the script answers it with "no".
  const DataFolder data("no", catalogue_with({{1, 3, "99"}}), false);
  HeadlessGame h(data.path);
  h.backend.set_script(parse_key_script("box:no"));
  // Ending the program is a ProgramEnded exception thrown out of load_star_systems. The box is
  // still recorded, with a false answer.
  EXPECT_THROW(load_star_systems(h.game), ProgramEnded);
  ASSERT_EQ(h.backend.error_boxes().size(), 1u);
  EXPECT_FALSE(h.backend.error_boxes()[0].answer);
}

TEST(Catalogue, TableAccessOutsideTheTablesIsErrorNineAndAnEmptyRecord) {
  HeadlessGame h(fixture_dir("full"));
  load_star_systems(h.game);

  // Index 2 is inside the tables, so system_at gives the loaded record and no box.
  const SystemRecord inside = system_at(h.game, 2);
  EXPECT_EQ(inside.name, "Kell, Outer");
  EXPECT_EQ(inside.planets, 3);

  // The tables hold entries 0 to 105, so -1, 106 and 40000 are all outside. Each call must add
  // exactly one subscript box and give a record with every field empty or zero.
  for (long index : {-1L, 106L, 40000L}) {
    SCOPED_TRACE(index);
    // Taken anew for each index, so each call is shown to add one box and not more.
    const std::size_t before = h.backend.error_boxes().size();
    const SystemRecord r = system_at(h.game, index);
    ASSERT_EQ(h.backend.error_boxes().size(), before + 1);
    EXPECT_EQ(h.backend.error_boxes().back().code, error::kSubscriptOutOfRange);
    EXPECT_EQ(r.name, "");
    EXPECT_EQ(r.planets, 0);
    EXPECT_EQ(r.resource_code, 0);
    EXPECT_EQ(r.star_colour, 0);
    EXPECT_EQ(r.yield, "");
  }

  // Along the course, systems past the tables are empty space, silently.
  const std::size_t before = h.backend.error_boxes().size();
  // Numbers 101 to 105 are inside the tables but never filled, and 106 and 107 are past them.
  // Along the course all four read as empty records with no box.
  for (long number : {101L, 105L, 106L, 107L}) {
    const SystemRecord r = system_on_course(h.game, number);
    EXPECT_EQ(r.name, "");
    EXPECT_EQ(r.planets, 0);
    // An empty record gives (0 + 0) / 3.3 × 10 = 0.
    EXPECT_EQ(danger_score(r), 0.0f);
  }
  EXPECT_EQ(h.backend.error_boxes().size(), before);
}

// Minerals come with every code from 1 to 9, and the other three follow each code's own pattern.
// For example, code 5 gives minerals, fuel and water, and code 9 gives the same as 7. Code 0 and
// code -1 give nothing.
TEST(ResourceRules, EachResourceByItsOwnRule) {
  struct Case {
    int code;
    bool minerals, fuel, food, water;
  };
  const Case cases[] = {
      {0, false, false, false, false}, {1, true, false, false, false},   {2, true, true, false, false},
      {3, true, false, false, true},   {4, true, false, true, false},    {5, true, true, false, true},
      {6, true, true, true, false},    {7, true, false, true, true},     {8, true, true, true, true},
      {9, true, false, true, true},    {-1, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(resource_available(Resource::Minerals, c.code), c.minerals);
    EXPECT_EQ(resource_available(Resource::Fuel, c.code), c.fuel);
    EXPECT_EQ(resource_available(Resource::Food, c.code), c.food);
    EXPECT_EQ(resource_available(Resource::Water, c.code), c.water);
  }
}

// Only the six exact texts have a factor, and only those step down one level, with "Dead" and
// "Very Low" staying where they are. A different case, a trailing or leading space, or an empty
// text gives no factor and stays unchanged.
TEST(YieldLevels, FactorsAndStepDownOnlyForTheExactTexts) {
  struct Case {
    const char* level;
    std::optional<double> factor;
    const char* after;
  };
  const Case cases[] = {
      {"Dead", 0.0, "Dead"},
      {"Very Low", 0.5, "Very Low"},
      {"Low", 0.75, "Very Low"},
      {"Medium", 1.0, "Low"},
      {"High", 1.5, "Medium"},
      {"Very High", 2.0, "High"},
      {"very high", std::nullopt, "very high"},
      {"High ", std::nullopt, "High "},
      {" Low", std::nullopt, " Low"},
      {"", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(yield_factor_of(c.level), c.factor);
    EXPECT_EQ(yield_step_down(c.level), c.after);
  }
}

TEST(DangerScore, TenthsOfThePlanetsAndColourOverThreePointThree) {
  // Every sum the catalogue can hold, worked out in double and stored single.
  for (int planets = 0; planets <= 10; ++planets) {
    for (int colour = 0; colour <= 15; ++colour) {
      SystemRecord r;
      r.planets = static_cast<int16_t>(planets);
      r.star_colour = static_cast<int16_t>(colour);
      // The expected value is worked out in double and rounded once to float. Exact equality then
      // fails if danger_score rounds at any step in between; for example, 10 planets and colour 15
      // give 25 / 3.3 × 10 ≈ 75.7576.
      const double exact = static_cast<double>(planets + colour) / 3.3 * 10.0;
      EXPECT_EQ(danger_score(r), static_cast<float>(exact)) << planets << " " << colour;
    }
  }
  SystemRecord largest;
  largest.planets = 10;
  largest.star_colour = 15;
  EXPECT_NEAR(danger_score(largest), 75.757576, 1e-5);
  EXPECT_EQ(danger_score(SystemRecord{}), 0.0f);

  HeadlessGame h(fixture_dir("full"));
  load_star_systems(h.game);
  // Record 40 of the full fixture has 10 planets and colour 15, so it gives the largest score.
  // Number 101 is an empty entry and scores 0.
  EXPECT_NEAR(danger_score(h.game, 40), 75.757576, 1e-5);
  EXPECT_EQ(danger_score(h.game, 101), 0.0f);
}

}  // namespace
}  // namespace fleet
