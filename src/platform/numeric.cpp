#include "platform/numeric.hpp"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace fleet {

double round_to_integer(double x) {
  // Done by hand rather than with rint/nearbyint so the result never depends
  // on the thread's floating-point rounding mode.
  if (!std::isfinite(x)) return x;
  const double below = std::floor(x);
  const double fraction = x - below;  // exact for every finite double
  if (fraction > 0.5) return below + 1.0;
  if (fraction < 0.5) return below;
  return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

int16_t store16(double x) {
  // Infinity and NaN have no low 16 bits; converting them (or anything out
  // of range) straight to an integer type is undefined, so they store 0.
  if (!std::isfinite(x)) return 0;
  double low = std::fmod(round_to_integer(x), 65536.0);  // exact
  if (low < 0) low += 65536.0;
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(low)));
}

bool fits_integer16(double x) {
  if (std::isnan(x)) return false;
  const double r = round_to_integer(x);
  return r >= -32768.0 && r <= 32767.0;
}

double floor_value(double x) { return std::floor(x); }

double truncate_value(double x) { return std::trunc(x); }

std::string format_integer(long long value) {
  std::string digits = std::to_string(value);
  return value < 0 ? digits : " " + digits;
}

std::string format_single(float value) {
  if (value == 0.0f) return " 0";  // also -0: zero has no sign on screen
  const std::string sign = std::signbit(value) ? "-" : " ";
  if (std::isnan(value)) return sign + "NaN";
  if (std::isinf(value)) return sign + "INF";

  // Seven significant digits, correctly rounded: d.dddddde[+-]xx.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6e", std::fabs(static_cast<double>(value)));
  std::string digits;
  digits += buffer[0];
  digits.append(buffer + 2, 6);
  const int exponent = std::atoi(buffer + 9);

  int n = 7;
  while (n > 0 && digits[n - 1] == '0') --n;
  digits.resize(n);

  std::string text = sign;
  if (exponent <= 6 && exponent - n >= -8) {
    if (exponent >= 0) {
      // Integer part d1..d(e+1), padded with zeros; the rest after the point.
      std::string whole = digits.substr(0, std::min(n, exponent + 1));
      whole.append(exponent + 1 - static_cast<int>(whole.size()), '0');
      text += whole;
      if (n > exponent + 1) text += "." + digits.substr(exponent + 1);
    } else {
      text += "." + std::string(-exponent - 1, '0') + digits;
    }
  } else {
    text += digits[0];
    if (n > 1) text += "." + digits.substr(1);
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    text += tail;
  }
  return text;
}

std::string trim_leading_spaces(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

float Random24::next() {
  state = static_cast<uint32_t>((uint64_t{state} * 16598013u + 12820163u) & 0xFFFFFFu);
  return static_cast<float>(state / 16777216.0);
}

void Random24::seed(double value) {
  const uint32_t m = static_cast<uint32_t>(std::bit_cast<uint64_t>(value) >> 32);
  state = ((m ^ (m >> 16)) & 0xFFFFu) * 256u + (state & 0xFFu);
}

}  // namespace fleet
