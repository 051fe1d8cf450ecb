// The save line: its fields byte for byte, what reads back, and every kind
// of slot that must be refused before it can change a game.
#include "front/save_file.hpp"

#include <gtest/gtest.h>

#include <string>

#include "fleet/fleet.hpp"
#include "front/save_line_fixture.hpp"
#include "test_support.hpp"

namespace fleet {
namespace {

using testing::HeadlessGame;
using testing::kNewGameLine;
using testing::with_field;

// Builds the record fresh on each call from a headless game given the new-game values with
// population 6070 and the home planets, so a case that edits its copy never changes what another
// case compares against.
SaveRecord new_game_record() {
  HeadlessGame h;
  testing::set_new_game_values(h.game, 6070);
  set_home_planets(h.game);
  return save_record_of(h.game);
}

// Checks both directions at once: formatting a new game gives exactly the fixture line, and
// reading that line back gives a record equal to a new one.
TEST(SaveLine, ANewGameIsTheExampleLine) {
  EXPECT_EQ(format_save_line(new_game_record()), kNewGameLine);
  // CR LF is added because a save ends its line that way, so this reads the same bytes a slot file
  // would hold.
  const SlotReading back = read_save_slot(std::string(kNewGameLine) + "\r\n");
  ASSERT_TRUE(back.record);
  EXPECT_EQ(*back.record, new_game_record());
}

// Each case edits one field of a new-game record, checks how that field is written, then either
// expects the reader to refuse the line or expects an equal record and the same bytes when it is
// written again.
TEST(SaveLine, ValuesComeBackAsWritten) {
  struct Case {
    const char* what;
    void (*change)(SaveRecord&);
    // The text includes neighbouring commas or values so the search finds this field and not the
    // same digits elsewhere in the line, e.g. ",6,78,0,28," places science between fields 14 and
    // 16.
    const char* field_text;  // how the changed field is written
    bool loads;              // false: a value no game reaches, refused when read
  };
  // Single values keep about seven significant digits when written, so 12345678 becomes
  // 1.234568E+07, and fractions drop the leading zero (0.5 becomes .5); those and other
  // out-of-range values still format but are refused on reading.
  const Case cases[] = {
      {"a name with commas", [](SaveRecord& r) { r.captain_name = "Smith, John, the 3rd"; },
       "\"Smith, John, the 3rd\"", true},
      {"a job of 12.5", [](SaveRecord& r) { r.crew.job_training = 12.5f; }, ",12.5,", false},
      {"a job of .5", [](SaveRecord& r) { r.crew.job_spies = 0.5f; }, ",.5,", false},
      {"a negative job", [](SaveRecord& r) { r.crew.job_medicine = -40; }, ",-40,", false},
      {"-0 is written as 0", [](SaveRecord& r) { r.stats.science = -0.0f; }, ",6,78,0,28,", true},
      {"a rescue flag", [](SaveRecord& r) { r.rescue.quastrin_met = 1; }, ",6070,0,0,1,0", true},
      {"a large single", [](SaveRecord& r) { r.crew.job_research = 12345678; }, ",1.234568E+07,3,", false},
      {"the far end of the voyage", [](SaveRecord& r) { r.gate = 103; }, "103,18,", true},
      {"a threat past the ambush", [](SaveRecord& r) { r.enemy_approach = -32768; }, "1,-32768,", false},
      {"the threat at its cap", [](SaveRecord& r) { r.enemy_approach = 21; }, "1,21,", true},
      {"jobs at their caps",
       [](SaveRecord& r) {
         // 500 and 990 are the caps the reader accepts for these two jobs; the range test refuses
         // 510 and 1000.
         r.crew.job_cruiser_build = 500;
         r.crew.job_spies = 990;
       },
       ",500,50,500,120,250,200,990,800,", true},
      {"everyone dead before the end test", [](SaveRecord& r) { r.population = -430; }, ",-430,12,", true},
  };
  // Every case starts from its own new-game record, so no edit carries over into the next case.
  for (const Case& c : cases) {
    SaveRecord record = new_game_record();
    c.change(record);
    const std::string line = format_save_line(record) + "\r\n";
    // The search runs over the whole line including its CR LF, and the line is printed on failure
    // to show where the field went.
    EXPECT_NE(line.find(c.field_text), std::string::npos) << c.what << ": " << line;
    const SlotReading back = read_save_slot(line);
    // Refused cases stop here; there is no record to compare or write again.
    if (!c.loads) {
      EXPECT_FALSE(back.record) << c.what;
      continue;
    }
    ASSERT_TRUE(back.record) << c.what;
    EXPECT_EQ(*back.record, record) << c.what;
    // Writing the read record again must give the same bytes, so reading loses nothing: -0 read as
    // 0 comes back out as ",0,".
    EXPECT_EQ(format_save_line(*back.record) + "\r\n", line) << c.what;
  }
}

TEST(SaveLine, TheReadersFieldRulesStillHold) {
  // Other line ends, no line end, blanks around fields and ties to even in
  // an integer field are all read as the game's reader reads them.
  const std::string line = kNewGameLine;
  // line.substr(12) starts at the comma after 6070, so each variant replaces only the first four
  // fields: "6070.5" rounds to 6070 and "6071.5" to 6072 (ties go to the even value), and
  // "+6.07e3" is 6070.
  const std::pair<std::string, int16_t> accepted[] = {
      {line + "\n", 6070},
      {line + "\r", 6070},
      {line, 6070},
      {"1, 18 ,\t\"\" ,6070.5" + line.substr(12) + "\r\n", 6070},
      {"1,18,\"\",6071.5" + line.substr(12) + "\r\n", 6072},
      {"1,18,\"\",+6.07e3" + line.substr(12) + "\r\n", 6070},
  };
  // Every variant must load; only the population is checked, since the other fields are the
  // fixture's own.
  for (const auto& [text, population] : accepted) {
    const SlotReading back = read_save_slot(text);
    ASSERT_TRUE(back.record) << text;
    EXPECT_EQ(back.record->population, population) << text;
  }
}

// Each case is the example line with one field changed. The first five
// were slots that loaded and then overflowed the game's arithmetic in play.
TEST(SaveLine, OnlyValuesThatAGameReachesAreAccepted) {
  // field counts from 1, as with_field expects, and value is the exact text put in its place.
  struct Case {
    int field;
    const char* value;
    bool loads;
  };
  // Pairs around a limit show where the reader draws the line, e.g. population 7937 loads and 7938
  // does not, and -2000 loads but -2001 does not.
  const Case cases[] = {
      {4, "-32768", false},                           // population
      {44, "-32768", false},                          // population ever aboard
      {44, "32767", false},  {17, "3.4E+38", false},  // hydroponics crew
      {27, "1E+09", false},                           // research crew
      {2, "0", true},                                 // the threat: a jump sets 0, the bar stops at 21
      {2, "21", true},       {2, "22", false},       {2, "-1", false},
      {4, "7937", true},  // population: no more than ever aboard, a little below 0 before the end test
      {4, "7938", false},    {4, "-2000", true},     {4, "-2001", false},
      {4, "0", true},        {6, "140", true},  // food, clamped to 140 and truncated
      {6, "141", false},     {6, "-1", false},       {6, "49.5", false},
      {11, "100", true},                                                // morale
      {11, "101", false},    {15, "0", true},                           // science
      {15, "-0", true},      {15, "100.25", false},  {16, "99", true},  // cruiser progress
      {16, "100", false},    {20, "500", true},                         // cruiser building, capped at 500
      {20, "510", false},    {26, "990", true},                         // spies
      {26, "1000", false},   {26, "995", false},     {26, "12.5", false},
      {27, "0", true},                         // research
      {27, "-10", false},    {28, "2", true},  // planet 1's radius
      {28, "13", true},      {28, "1", false},       {28, "14", false},
      {43, "15", true},                           // planet 8's colour
      {43, "0", false},      {44, "6001", true},  // population ever aboard: a new game's, and the two
                                                  // rescues' people
      {44, "7937", true},    {44, "6000", false},    {44, "7938", false},
  };
  // with_field also adds CR LF, so only the changed field can be the reason for a refusal.
  for (const Case& c : cases) {
    const SlotReading reading = read_save_slot(with_field(c.field, c.value));
    EXPECT_EQ(reading.record.has_value(), c.loads) << "field " << c.field << " = " << c.value;
    if (!c.loads) {
      // A refused value is reported as Damaged, never as Empty.
      EXPECT_EQ(reading.problem, SlotProblem::Damaged) << "field " << c.field << " = " << c.value;
    }
  }
}

// Only zero bytes read as Empty; a lone CR LF, a short or long line, a second line and each
// out-of-range or malformed field read as Damaged.
TEST(SaveLine, AnythingButAWholeValidSlotIsRefused) {
  const std::string line = kNewGameLine;
  struct Case {
    const char* what;
    std::string bytes;
    SlotProblem problem;
  };
  // The fixture holds 48 fields: "47 fields" drops the text after the last comma and "49 fields"
  // adds one. "two lines of fields" breaks the line after the population, so all 48 fields are
  // there but split over two lines.
  const Case cases[] = {
      {"empty", "", SlotProblem::Empty},
      {"only a line end", "\r\n", SlotProblem::Damaged},
      {"47 fields", line.substr(0, line.rfind(',')) + "\r\n", SlotProblem::Damaged},
      {"49 fields", line + ",0\r\n", SlotProblem::Damaged},
      {"a second line", line + "\r\n" + line + "\r\n", SlotProblem::Damaged},
      {"a blank line after", line + "\r\n\r\n", SlotProblem::Damaged},
      {"cut short", line.substr(0, 40), SlotProblem::Damaged},
      {"two lines of fields", "1,18,\"\",6070\r\n" + line.substr(13) + "\r\n", SlotProblem::Damaged},
      {"gate 0", with_field(1, "0"), SlotProblem::Damaged},
      {"gate 104", with_field(1, "104"), SlotProblem::Damaged},
      {"population 40000", with_field(4, "40000"), SlotProblem::Damaged},
      {"population -32769", with_field(4, "-32769"), SlotProblem::Damaged},
      {"threat 32767.5", with_field(2, "32767.5"), SlotProblem::Damaged},
      {"cruisers -1", with_field(5, "-1"), SlotProblem::Damaged},
      {"cruisers 91", with_field(5, "91"), SlotProblem::Damaged},
      {"planet radius 16", with_field(28, "16"), SlotProblem::Damaged},
      {"planet colour -1", with_field(43, "-1"), SlotProblem::Damaged},
      {"ever-lived 99999", with_field(44, "99999"), SlotProblem::Damaged},
      {"flag 2", with_field(45, "2"), SlotProblem::Damaged},
      {"flag .5", with_field(48, ".5"), SlotProblem::Damaged},
      {"food beyond single precision", with_field(6, "1E+39"), SlotProblem::Damaged},
      {"text in a number", with_field(6, "forty"), SlotProblem::Damaged},
      {"text after a number", with_field(6, "49 tons"), SlotProblem::Damaged},
      {"a sign alone", with_field(7, "-"), SlotProblem::Damaged},
      {"an empty number field", with_field(16, ""), SlotProblem::Damaged},
      {"junk after the name's closing quote", with_field(3, "\"x\"junk"), SlotProblem::Damaged},
      {"an unclosed name", with_field(3, "\"Kara"), SlotProblem::Damaged},
      {"a name over two lines", with_field(3, "\"Ka\r\nra\""), SlotProblem::Damaged},
      {"a name with a control code", with_field(3, "\"Ka\x07ra\""), SlotProblem::Damaged},
      {"a name longer than the entry takes", with_field(3, "\"" + std::string(256, 'K') + "\""),
       SlotProblem::Damaged},
      {"binary garbage",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\0,\xff\xfe,,\r\n",
                   16),
       SlotProblem::Damaged},
      {"a NUL inside a number",
       with_field(4, std::string("60\0"
                                 "70",
                                 5)),
       SlotProblem::Damaged},
  };
  // Each case must give no record and exactly its listed problem.
  for (const Case& c : cases) {
    const SlotReading reading = read_save_slot(c.bytes);
    EXPECT_FALSE(reading.record) << c.what;
    EXPECT_EQ(reading.problem, c.problem) << c.what;
  }
  // The longest name the entry takes is fine.
  EXPECT_TRUE(read_save_slot(with_field(3, "\"" + std::string(255, 'K') + "\"")).record);
}

}  // namespace
}  // namespace fleet
