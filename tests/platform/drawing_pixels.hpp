// Reading pages back in tests: pixels as characters, so a small figure can
// be compared with a picture of it.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/page.hpp"

namespace drawing_test {

// The palette index of a 16-colour page's pixel.
inline int at(const fleet::Page& page, int x, int y) {
  return page.index[size_t(y) * size_t(page.width) + size_t(x)];
}

// Rows y0..y1 of columns x0..x1, one character per pixel: '.' for colour 0,
// else the colour as a hexadecimal digit.
inline std::vector<std::string> art(const fleet::Page& page, int x0, int y0, int x1, int y1) {
  std::vector<std::string> rows;
  for (int y = y0; y <= y1; ++y) {
    std::string row;
    for (int x = x0; x <= x1; ++x) {
      const int c = at(page, x, y);
      row += c == 0 ? '.' : "0123456789ABCDEF"[c];
    }
    rows.push_back(row);
  }
  return rows;
}

// Every pixel of colour `colour` on the page.
inline std::set<std::pair<int, int>> pixels_of(const fleet::Page& page, int colour) {
  std::set<std::pair<int, int>> found;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      if (at(page, x, y) == colour) found.emplace(x, y);
  return found;
}

inline int count_not_zero(const fleet::Page& page) {
  int n = 0;
  for (uint8_t c : page.index) n += c != 0;
  return n;
}

}  // namespace drawing_test
