// Number rules of the game's runtime: rounding, 16-bit stores, number text,
// and the 24-bit random generator. Pure functions, no state beyond arguments.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fleet {

// Nearest integer, ties to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double round_to_integer(double x);

// Every store of a floating-point value into a 16-bit variable: round ties to
// even and keep the low 16 bits without a range test (40000.4 -> -25536).
int16_t store16(double x);

// True when x rounds into -32768..32767 (what to_integer_checked accepts).
bool fits_integer16(double x);

// Largest integer not above x / the fraction dropped towards zero.
double floor_value(double x);
double truncate_value(double x);

// Decimal text with a leading blank when not negative ("6050" -> " 6050").
std::string format_integer(long long value);

// Seven significant digits, leading blank or minus, " .5", " 1.234568E+07".
std::string format_single(float value);

// Removes leading blanks (code 32 only).
std::string trim_leading_spaces(std::string_view text);

// The 24-bit generator: state = (state * 16598013 + 12820163) mod 2^24.
struct Random24 {
  uint32_t state = 327680;
  float next();             // state / 2^24 as a single-precision value
  void seed(double value);  // mixes the upper 32 bits of value's bit pattern into bits 8..23
};

}  // namespace fleet
