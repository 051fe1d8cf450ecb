// What the picture decoders hand back: the size a header declares, and
// decoded pixels.
#pragma once

#include <cstdlib>
#include <memory>

namespace fleet {

struct PictureSize {
  unsigned long width = 0, height = 0;
};

// Red, green, blue, alpha bytes, row by row, from malloc.
struct RgbaPixels {
  std::unique_ptr<unsigned char, decltype(&std::free)> bytes{nullptr, &std::free};
  PictureSize size;
};

}  // namespace fleet
