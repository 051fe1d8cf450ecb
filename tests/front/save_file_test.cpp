// The save line: its fields byte for byte, what reads back, and every kind
// of slot that must be refused before it can change a game.
#include "front/save_file.hpp"

#include <gtest/gtest.h>

#include <string>

#include "fleet/fleet.hpp"
#include "test_support.hpp"

namespace fleet {
namespace {

using testing::HeadlessGame;

// Saving straight after a new game with population 6070 and no name.
constexpr const char* kNewGameLine =
    "1,18,\"\",6070,12,49,53,44,76,82,35,69,6,78,5,28,100,900,50,100,50,500,120,250,200,200,800,"
    "3,8,4,10,5,9,4,4,12,12,11,5,8,11,8,1,6070,0,0,0,0";

SaveRecord new_game_record() {
  HeadlessGame h;
  testing::set_new_game_values(h.game, 6070);
  set_home_planets(h.game);
  return save_record_of(h.game);
}

TEST(SaveLine, ANewGameIsTheExampleLine) {
  EXPECT_EQ(format_save_line(new_game_record()), kNewGameLine);
  const SlotReading back = read_save_slot(std::string(kNewGameLine) + "\r\n");
  ASSERT_TRUE(back.record);
  EXPECT_EQ(*back.record, new_game_record());
}

TEST(SaveLine, ValuesComeBackAsWritten) {
  struct Case {
    const char* what;
    void (*change)(SaveRecord&);
    const char* field_text;  // how the changed field is written
  };
  const Case cases[] = {
      {"a name with commas", [](SaveRecord& r) { r.captain_name = "Smith, John, the 3rd"; },
       "\"Smith, John, the 3rd\""},
      {"a job of 12.5", [](SaveRecord& r) { r.crew.job_training = 12.5f; }, ",12.5,"},
      {"a job of .5", [](SaveRecord& r) { r.crew.job_spies = 0.5f; }, ",.5,"},
      {"a negative job", [](SaveRecord& r) { r.crew.job_medicine = -40; }, ",-40,"},
      {"-0 is written as 0", [](SaveRecord& r) { r.stats.science = -0.0f; }, ",6,78,0,28,"},
      {"a rescue flag", [](SaveRecord& r) { r.rescue.quastrin_met = 1; }, ",6070,0,0,1,0"},
      {"a large single", [](SaveRecord& r) { r.crew.job_research = 12345678; }, ",1.234568E+07,3,"},
      {"the far end of the voyage", [](SaveRecord& r) { r.gate = 103; }, "103,18,"},
      {"a threat past the ambush", [](SaveRecord& r) { r.enemy_approach = -32768; }, "1,-32768,"},
  };
  for (const Case& c : cases) {
    SaveRecord record = new_game_record();
    c.change(record);
    const std::string line = format_save_line(record) + "\r\n";
    EXPECT_NE(line.find(c.field_text), std::string::npos) << c.what << ": " << line;
    const SlotReading back = read_save_slot(line);
    ASSERT_TRUE(back.record) << c.what;
    if (std::string(c.what) == "a large single") {
      EXPECT_EQ(back.record->crew.job_research, 12345680.0f) << "seven digits are kept";
    } else {
      EXPECT_EQ(*back.record, record) << c.what;
    }
    EXPECT_EQ(format_save_line(*back.record) + "\r\n", line) << c.what;
  }
}

TEST(SaveLine, TheReadersFieldRulesStillHold) {
  // Other line ends, no line end, blanks around fields and ties to even in
  // an integer field are all read as the game's reader reads them.
  const std::string line = kNewGameLine;
  const std::pair<std::string, int16_t> accepted[] = {
      {line + "\n", 6070},
      {line + "\r", 6070},
      {line, 6070},
      {"1, 18 ,\t\"\" ,6070.5" + line.substr(12) + "\r\n", 6070},
      {"1,18,\"\",6071.5" + line.substr(12) + "\r\n", 6072},
      {"1,18,\"\",+6.07e3" + line.substr(12) + "\r\n", 6070},
  };
  for (const auto& [text, population] : accepted) {
    const SlotReading back = read_save_slot(text);
    ASSERT_TRUE(back.record) << text;
    EXPECT_EQ(back.record->population, population) << text;
  }
}

// Replaces field `n` (from 1) of the example line.
std::string with_field(int n, const std::string& value) {
  std::string line = kNewGameLine;
  size_t start = 0;
  for (int i = 1; i < n; ++i) start = line.find(',', start) + 1;
  size_t end = line.find(',', start);
  if (end == std::string::npos) end = line.size();
  return line.replace(start, end - start, value) + "\r\n";
}

TEST(SaveLine, AnythingButAWholeValidSlotIsRefused) {
  const std::string line = kNewGameLine;
  struct Case {
    const char* what;
    std::string bytes;
    SlotProblem problem;
  };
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
