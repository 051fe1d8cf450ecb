// The state dump as tests read it. Numbers with a fraction are parsed as
// float (the library reads them with strtof), so a single-precision value
// reads back exactly the float the game held, not a double rounded twice.
#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fleet::testing {

using StateJson =
    nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

inline StateJson parse_state(std::string_view text) { return StateJson::parse(text); }

// A number as the game's single-precision value; anything else throws.
inline float as_float(const StateJson& v) {
  if (!v.is_number()) throw std::runtime_error("not a number: " + v.dump());
  return v.get<float>();
}

// A whole number; a fraction or anything that is not a number throws. A
// single-precision value that holds a whole number counts, as the game's
// float counters do.
inline long long as_integer(const StateJson& v) {
  if (v.is_number_integer()) return v.get<long long>();
  if (v.is_number_float()) {
    const float f = v.get<float>();
    if (f == std::trunc(f) && std::fabs(f) < 9.0e18f) return static_cast<long long>(f);
  }
  throw std::runtime_error("not an integer: " + v.dump());
}

}  // namespace fleet::testing
