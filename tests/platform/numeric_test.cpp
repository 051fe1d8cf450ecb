// Number rules: rounding, 16-bit stores, number text and the generator.
#include "platform/numeric.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "test_support.hpp"

namespace fleet {
namespace {

// Each case pairs a float with the exact text format_single must give. A non-negative value gets a
// leading blank where a minus sign would go, and a zero before the point is dropped, so 0.5 prints
// " .5".
struct SingleText {
  float value;
  const char* text;
};

// Seven significant digits are kept. 12345678 rounds to 1.234568E+07, and 99999999 rounds up to an
// eighth digit, so it prints as " 1E+08". Trailing mantissa zeros are dropped, as in " 1E+07".
// Negative zero prints " 0", the same as zero.
TEST(FormatSingle, WritesSevenDigitsInFixedOrExponentForm) {
  const SingleText cases[] = {
      {0.5f, " .5"},
      {2.5f, " 2.5"},
      {0.35f, " .35"},
      {1234567.0f, " 1234567"},
      {12345678.0f, " 1.234568E+07"},
      {10000000.0f, " 1E+07"},
      {0.001234567f, " 1.234567E-03"},
      {-0.25f, "-.25"},
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {6050.0f, " 6050"},
      {-3.0f, "-3"},
      {100.0f, " 100"},
      {49.0f, " 49"},
      {0.01f, " .01"},
      // Fixed form only while e - n stays at -8 or above.
      {0.0000001f, " .0000001"},
      {0.0000012f, " .0000012"},
      {0.00000123f, " 1.23E-06"},
      {0.00000001f, " 1E-08"},
      {0.000000015f, " 1.5E-08"},
      {0.12345678f, " .1234568"},
      {9999999.0f, " 9999999"},
      {99999999.0f, " 1E+08"},
      {1.0e20f, " 1E+20"},
      {-1.5e-20f, "-1.5E-20"},
      {1.0f / 3.0f, " .3333333"},
      {2.0f / 3.0f, " .6666667"},
      {0.7055475f, " .7055475"},
  };
  // Streaming c.value into the expectation names the failing input in the message.
  for (const SingleText& c : cases) EXPECT_EQ(format_single(c.value), c.text) << c.value;
}

// Each case holds the input, what round_to_integer must return, and the int16_t that store16 keeps
// of that result.
struct Rounding {
  double value;
  double nearest;
  int16_t stored;
};

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Only the low 16 bits are kept, so
// 40000 becomes 40000 - 65536 = -25536, and the tie 32767.5 goes to 32768, which wraps to -32768.
// 2^52 + 1 is odd and exact in a double, so it stores 1.
TEST(Store16, RoundsTiesToEvenAndKeepsTheLow16Bits) {
  const Rounding cases[] = {
      {2.5, 2, 2},
      {3.5, 4, 4},
      {-2.5, -2, -2},
      {-3.5, -4, -4},
      {0.5, 0, 0},
      {1.5, 2, 2},
      {2.4999, 2, 2},
      {2.5001, 3, 3},
      {-0.4, -0.0, 0},
      {32767.4, 32767, 32767},
      {32767.5, 32768, -32768},
      {40000.4, 40000, -25536},
      {-32768.5, -32768, -32768},
      {65536.0, 65536, 0},
      {-65537.0, -65537, -1},
      {4503599627370497.0, 4503599627370497.0, 1},
  };
  for (const Rounding& c : cases) {
    // -0.0 equals 0 under ==, so the sign of a rounded zero is not checked here.
    EXPECT_EQ(round_to_integer(c.value), c.nearest) << c.value;
    EXPECT_EQ(store16(c.value), c.stored) << c.value;
  }
}

TEST(Store16, HugeAndNonNumbersStoreWithoutUndefinedBehaviour) {
  EXPECT_EQ(store16(1e300), 0);  // a multiple of 65536
  EXPECT_EQ(store16(-1e300), 0);
  // Infinity and NaN store 0, the same as the huge finite values above.
  EXPECT_EQ(store16(std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(store16(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_FALSE(fits_integer16(std::numeric_limits<double>::quiet_NaN()));
}

// The limits follow ties-to-even rounding. -32768.5 rounds to -32768 and fits, -32768.51 rounds to
// -32769 and does not, and 32767.5 rounds to 32768 and does not.
TEST(FitsInteger16, AcceptsWhatRoundsInto16Bits) {
  const std::pair<double, bool> cases[] = {
      {-32768.5, true}, {-32768.51, false}, {32767.49, true},
      {32767.5, false}, {0.0, true},        {-40000.0, false},
  };
  for (auto [value, fits] : cases) EXPECT_EQ(fits_integer16(value), fits) << value;
}

TEST(Numbers, FloorTruncateAndIntegerText) {
  // floor_value goes toward minus infinity and truncate_value toward zero, so -2.5 gives -3 and
  // -2.
  EXPECT_EQ(floor_value(-2.5), -3);
  EXPECT_EQ(truncate_value(-2.5), -2);
  EXPECT_EQ(floor_value(2.7), 2);
  // Integers use the same sign position as format_single: a blank for zero and positive numbers, a
  // minus sign otherwise.
  EXPECT_EQ(format_integer(6050), " 6050");
  EXPECT_EQ(format_integer(-3), "-3");
  EXPECT_EQ(format_integer(0), " 0");
  // Only blanks are trimmed; the tab stops the trim, and trailing blanks stay.
  EXPECT_EQ(trim_leading_spaces("  \t 5 "), "\t 5 ");
  EXPECT_EQ(trim_leading_spaces("   "), "");
}

// The step is 327680 × 16598013 + 12820163 mod 2^24 = 11837123. next returns the new state over
// 2^24, so 11837123 / 16777216 ≈ 0.7055475.
TEST(Random24, FirstValueFromTheStartState) {
  Random24 random;
  EXPECT_EQ(random.state, 327680u);
  EXPECT_EQ(random.next(), 0.7055475115776062f);
  EXPECT_EQ(random.state, 11837123u);
  EXPECT_EQ(format_single(0.7055475115776062f), " .7055475");
}

TEST(Random24, SeedFromTheClock) {
  // 45500 s since midnight: 45500 x 18.2 = 828100 ticks exactly, so the timer
  // reads 45500. As a double that is 0x40E63780'00000000: m = 0x40E63780,
  // m XOR (m >> 16) = 0x40E63780 ^ 0x000040E6 = 0x40E67766, low 16 bits
  // 0x7766; the state's low byte (327680 & 255) is 0: state 0x776600.
  testing::HeadlessGame g({}, 45500.0);
  EXPECT_EQ(g.platform.timer_seconds(), 45500.0f);
  // The seed comes from the timer, so reading the timer first fixes which state results.
  g.platform.seed_random(g.platform.timer_seconds());
  EXPECT_EQ(g.platform.random().state, 0x776600u);
  // (0x776600 x 16598013 + 12820163) mod 2^24 = 7695555.
  EXPECT_EQ(g.platform.next_random(), static_cast<float>(7695555 / 16777216.0));
}

// The seed's mixed bits go into bits 8 to 23 of the state. A seed of 0 clears them and keeps only
// the low byte, 0xEF.
TEST(Random24, SeedKeepsTheLowByteOfTheState) {
  Random24 random;
  random.state = 0xABCDEF;
  random.seed(0.0);
  EXPECT_EQ(random.state, 0x0000EFu);
}

// The timer counts whole ticks at 18.2 a second, rounded to the nearest tick, and reports ticks /
// 18.2. At 86399.99 s the 1572480 ticks read back as 86400.
TEST(Timer, StepsOf18Point2PerSecond) {
  const std::pair<double, float> cases[] = {
      {0.0, 0.0f},
      {1.0, static_cast<float>(18.0 / 18.2)},            // 18.2 ticks round to 18
      {0.03, static_cast<float>(1.0 / 18.2)},            // 0.546 ticks round to 1
      {86399.99, static_cast<float>(1572480.0 / 18.2)},  // 1572479.818 ticks
  };
  for (auto [seconds, timer] : cases) {
    testing::HeadlessGame g({}, seconds);
    EXPECT_EQ(g.platform.timer_seconds(), timer) << seconds;
  }
}

}  // namespace
}  // namespace fleet
