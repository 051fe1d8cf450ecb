// A game with the values a new game starts with, on the headless backend.
#pragma once

#include "../test_support.hpp"
#include "panels/panels.hpp"

namespace fleet::testing {


inline int pixel(const HeadlessGame& h, int x, int y) {
  return h.platform.page().index[y * kScreenWidth + x];
}

}  // namespace fleet::testing
