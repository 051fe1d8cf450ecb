// The battle quotes as the game reads them: one hundred lines, the fleet's
// first and the enemy's after, each exactly as wide as the transmissions box.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace fleet {
namespace {

struct Quotes {
  std::vector<std::string> fields;
  std::vector<ErrorRecord> errors_while_reading;
  std::vector<ErrorRecord> errors_after_one_more_field;
};

Quotes read_quotes() {
  testing::HeadlessGame hg;
  Platform& p = hg.platform;
  Quotes q;
  p.open_file("data\\quotes.DAT", 1, FileMode::Read);
  for (int k = 1; k <= 100; ++k) q.fields.push_back(p.read_file_text_field(1));
  q.errors_while_reading = p.errors();
  p.read_file_text_field(1);
  q.errors_after_one_more_field = p.errors();
  p.close_files();
  return q;
}

const Quotes& quotes() {
  static const Quotes q = read_quotes();
  return q;
}

// The file's own lines, with the quote marks that protect a comma removed.
std::vector<std::string> file_lines() {
  std::ifstream in(testing::source_data_dir() / "quotes.DAT", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"') line = line.substr(1, line.size() - 2);
    lines.push_back(line);
  }
  return lines;
}

TEST(Quotes, FileHoldsExactly100FieldsAndReadsWithoutError) {
  const Quotes& q = quotes();
  EXPECT_TRUE(q.errors_while_reading.empty()) << q.errors_while_reading.front().detail;
  ASSERT_EQ(q.errors_after_one_more_field.size(), 1u);
  EXPECT_EQ(q.errors_after_one_more_field[0].code, error::kInputPastEnd);
}

// A comma outside quote marks would split a line into two fields and move
// every later quote to the wrong speaker; each field must be its whole line.
TEST(Quotes, FieldKIsLineKWhole) {
  const std::vector<std::string> lines = file_lines();
  ASSERT_EQ(lines.size(), 100u);
  for (size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(quotes().fields[k], lines[k]) << "line " << k + 1;
}

// A quote is printed at row 25, column 31, over the one before it. The box
// holds columns 31 to 58: a longer quote runs into the panel beside the box,
// a shorter one leaves the tail of the last quote behind. The blanks that
// pad a quote to the box's width only survive between quote marks.
constexpr size_t kCommBoxWidth = 28;

TEST(Quotes, EveryQuoteFillsTheTransmissionsBoxExactly) {
  for (size_t k = 0; k < quotes().fields.size(); ++k) {
    const std::string& quote = quotes().fields[k];
    SCOPED_TRACE("quote " + std::to_string(k + 1) + " \"" + quote + "\"");
    EXPECT_EQ(quote.size(), kCommBoxWidth);
    EXPECT_NE(quote.front(), ' ');  // written from the box's left edge
    for (unsigned char ch : quote) EXPECT_TRUE(ch >= 32 && ch <= 126) << "code " << int(ch);
  }
}

TEST(Quotes, NoLineIsRepeated) {
  for (size_t a = 0; a < quotes().fields.size(); ++a)
    for (size_t b = a + 1; b < quotes().fields.size(); ++b)
      EXPECT_NE(quotes().fields[a], quotes().fields[b]) << "lines " << a + 1 << " and " << b + 1;
}

}  // namespace
}  // namespace fleet
