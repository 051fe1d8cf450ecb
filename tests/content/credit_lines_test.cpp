// The title's credit lines fit beside the menu without wrapping.
#include "front/credit_lines.hpp"

#include <gtest/gtest.h>

#include <string>

namespace fleet {
namespace {

TEST(CreditLines, FitTheirPlacesAndNameTheGame) {
  // Left pair from column 2 up to the marker at column 30; right pair from
  // column 59 to the edge.
  constexpr size_t kWidths[4] = {28, 28, 22, 22};
  bool names_game = false;
  for (int i = 0; i < 4; ++i) {
    const std::string line = kCreditLines[i];
    SCOPED_TRACE(line);
    EXPECT_FALSE(line.empty());
    EXPECT_LE(line.size(), kWidths[i]);
    for (unsigned char ch : line) EXPECT_TRUE(ch >= 32 && ch <= 126);
    names_game |= line.find("The Last Fleet") != std::string::npos;
  }
  EXPECT_TRUE(names_game);
}

}  // namespace
}  // namespace fleet
