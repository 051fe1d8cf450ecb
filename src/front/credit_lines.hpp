// The four credit lines printed over the title picture.
#pragma once

namespace fleet {

// In print order: row 27 column 2, row 28 column 2, row 27 column 59,
// row 28 column 59. The left pair must end before the menu marker at column
// 30 (at most 28 characters); the right pair must end by column 80 (at most
// 22 characters).
inline constexpr const char* kCreditLines[4] = {
    "The Last Fleet",              // row 27, column 2: the game
    "Flee the Zeth-Ul. Survive.",  // row 28, column 2
    "Made by the Last Fleet",      // row 27, column 59: the project
    "project contributors",        // row 28, column 59
};

}  // namespace fleet
