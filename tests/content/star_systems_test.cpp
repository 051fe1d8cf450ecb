// The star-system catalogue as the game reads it: one hundred records of
// name, planets, resource code, star colour and yield level, every one of
// them usable on screen and in the rules.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace fleet {
namespace {

struct SystemRecord {
  std::string name;
  double planets = 0;
  double resource_code = 0;
  double star_colour = 0;
  std::string yield;
};

struct Catalogue {
  std::vector<SystemRecord> systems;  // systems[0] is system 1
  std::vector<ErrorRecord> errors_while_reading;
  std::vector<ErrorRecord> errors_after_one_more_field;
};

// Reads the file field by field in the game's order, then asks for one field
// more, which must find the end of the file.
Catalogue read_catalogue() {
  testing::HeadlessGame hg;
  Platform& p = hg.platform;
  Catalogue c;
  p.open_file("data\\ZETH.DAT", 1, FileMode::Read);
  for (int n = 1; n <= 100; ++n) {
    SystemRecord r;
    r.name = p.read_file_text_field(1);
    r.planets = p.read_file_number_field(1);
    r.resource_code = p.read_file_number_field(1);
    r.star_colour = p.read_file_number_field(1);
    r.yield = p.read_file_text_field(1);
    c.systems.push_back(r);
  }
  c.errors_while_reading = p.errors();
  p.read_file_text_field(1);
  c.errors_after_one_more_field = p.errors();
  p.close_files();
  return c;
}

const Catalogue& catalogue() {
  static const Catalogue c = read_catalogue();
  return c;
}

struct YieldLevel {
  const char* text;
  double factor;
};
constexpr std::array<YieldLevel, 6> kYieldLevels = {
    {{"Dead", 0.0}, {"Very Low", 0.5}, {"Low", 0.75}, {"Medium", 1.0}, {"High", 1.5}, {"Very High", 2.0}}};

const YieldLevel* level_of(const std::string& text) {
  for (const auto& level : kYieldLevels)
    if (text == level.text) return &level;
  return nullptr;
}

double danger(const SystemRecord& r) { return (r.planets + r.star_colour) / 3.3 * 10.0; }

bool printable(const std::string& text) {
  for (unsigned char ch : text)
    if (ch < 32 || ch > 126) return false;
  return true;
}

TEST(StarSystems, FileHoldsExactly500FieldsAndReadsWithoutError) {
  const Catalogue& c = catalogue();
  EXPECT_TRUE(c.errors_while_reading.empty()) << c.errors_while_reading.front().detail;
  ASSERT_EQ(c.errors_after_one_more_field.size(), 1u);
  EXPECT_EQ(c.errors_after_one_more_field[0].code, error::kInputPastEnd);
}

TEST(StarSystems, EveryRecordStaysWithinWhatTheGameReliesOn) {
  for (size_t i = 0; i < catalogue().systems.size(); ++i) {
    const SystemRecord& r = catalogue().systems[i];
    SCOPED_TRACE("system " + std::to_string(i + 1) + " \"" + r.name + "\"");
    for (double v : {r.planets, r.resource_code, r.star_colour})
      EXPECT_EQ(v, std::floor(v)) << "not a whole number";
    EXPECT_GE(r.planets, 0);
    EXPECT_LE(r.planets, 10);
    EXPECT_GE(r.resource_code, 0);
    EXPECT_LE(r.resource_code, 8);
    // Colour 0 would draw an invisible star.
    EXPECT_GE(r.star_colour, 1);
    EXPECT_LE(r.star_colour, 15);
    EXPECT_NE(level_of(r.yield), nullptr) << "yield level \"" << r.yield << "\"";
  }
}

TEST(StarSystems, TheVoyageStartsAtHomeWithNinePlanetsAndEndsAtGroombridge) {
  const auto& s = catalogue().systems;
  ASSERT_EQ(s.size(), 100u);
  EXPECT_EQ(s.front().name, "Sol");
  EXPECT_EQ(s.front().planets, 9);
  EXPECT_EQ(s.back().name, "Groombridge");
}

// The star-map header prints the name at row 2 from column 33, followed by
// "  (", the gate number with its blanks and ")", all before the frame at
// column 60. The jump list prints "#", the number, a blank and another blank
// from column 24, then the name, which must end before the box's divider at
// column 44.
TEST(StarSystems, NamesFitTheStarMapHeaderAndTheJumpList) {
  std::set<std::string> seen;
  for (size_t i = 0; i < catalogue().systems.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    const std::string& name = catalogue().systems[i].name;
    SCOPED_TRACE("system " + std::to_string(number) + " \"" + name + "\"");
    EXPECT_FALSE(name.empty());
    EXPECT_TRUE(printable(name));
    EXPECT_TRUE(seen.insert(name).second) << "name used twice";
    EXPECT_LE(name.size(), 16u);
    const int header_end =
        33 + static_cast<int>(name.size()) + 3 + static_cast<int>(format_integer(number).size()) + 1;
    EXPECT_LE(header_end, 60);
    const int jump_start = 24 + 1 + static_cast<int>(format_integer(number).size()) + 2;
    EXPECT_LE(jump_start + static_cast<int>(name.size()) - 1, 43);
  }
}

// The flight gets harder: later systems are more dangerous and poorer, with
// a few rich systems left as rewards.
TEST(StarSystems, TheJourneyGrowsHarderWithRewardsOnTheWay) {
  const auto& s = catalogue().systems;
  auto mean = [&](int first, int last, auto value) {
    double sum = 0;
    for (int n = first; n <= last; ++n) sum += value(s[n - 1]);
    return sum / (last - first + 1);
  };
  auto dangerous = [](const SystemRecord& r) { return danger(r); };
  auto rich = [](const SystemRecord& r) { return level_of(r.yield) ? level_of(r.yield)->factor : 0.0; };
  EXPECT_LT(mean(2, 34, dangerous), mean(35, 67, dangerous));
  EXPECT_LT(mean(35, 67, dangerous), mean(68, 99, dangerous));
  EXPECT_GT(mean(2, 34, rich), mean(68, 99, rich));
  int late_rewards = 0;
  for (int n = 51; n <= 99; ++n)
    if (s[n - 1].yield == "Very High") ++late_rewards;
  EXPECT_GE(late_rewards, 2);
}

}  // namespace
}  // namespace fleet
