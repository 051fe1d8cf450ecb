// The four credit lines printed over the title picture.
#pragma once

namespace fleet {

// Row and column (from 1) of each credit line. The left pair must end before
// the menu marker at column 30 (28 characters from column 2); the right pair
// starts past the menu and must end by column 80 (22 characters from 59).
struct CreditLine {
  int row;
  int column;
  const char* text;
};

inline constexpr int kCreditLeftWidth = 28;
inline constexpr int kCreditRightWidth = 22;

inline constexpr CreditLine kCreditLines[4] = {
    {27, 2, "The Last Fleet"},               // bottom left, upper line: the game
    {28, 2, "Flee the Zeth-Ul. Survive."},   // bottom left, lower line
    {27, 59, "Made by the Last Fleet"},      // bottom right, upper line: the project
    {28, 59, "project contributors"},        // bottom right, lower line
};

}  // namespace fleet
