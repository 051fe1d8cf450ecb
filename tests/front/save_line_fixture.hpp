// The save line of a new game, the fixture of the save tests.
#pragma once

#include <string>

namespace fleet::testing {

// Saving straight after a new game with population 6070 and no name.
inline constexpr const char* kNewGameLine =
    "1,18,\"\",6070,12,49,53,44,76,82,35,69,6,78,5,28,100,900,50,100,50,500,120,250,200,200,800,"
    "3,8,4,10,5,9,4,4,12,12,11,5,8,11,8,1,6070,0,0,0,0";

// The example line with field `n` (from 1) replaced, ending in CR LF.
inline std::string with_field(int n, const std::string& value) {
  std::string line = kNewGameLine;
  size_t start = 0;
  for (int i = 1; i < n; ++i) start = line.find(',', start) + 1;
  size_t end = line.find(',', start);
  if (end == std::string::npos) end = line.size();
  return line.replace(start, end - start, value) + "\r\n";
}

}  // namespace fleet::testing
