/*
 * Turns the shown page into the window's opaque 640×480 frame, and works out the letterboxed part
 * of a window that the frame is scaled into.
 */
#include "platform/window/frame.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace fleet {

void page_to_frame(const Page& page, std::vector<uint32_t>& frame) {
  frame.resize(std::size_t(kFrameWidth) * kFrameHeight);
  const int w = std::clamp(page.width, 0, kFrameWidth);
  const int h = std::clamp(page.height, 0, kFrameHeight);
  // Only a page exactly 640 wide and at least 480 high skips the black fill and is copied as one
  // run, because its rows then share the frame's stride.
  const bool full = w == kFrameWidth && h == kFrameHeight && page.width == kFrameWidth;
  if (!full) std::fill(frame.begin(), frame.end(), 0xFF000000u);

  if (page.truecolour) {
    // A pixel buffer shorter than width × height is not read at all.
    if (page.argb.size() < std::size_t(page.width) * std::size_t(page.height)) return;
    for (int y = 0; y < h; ++y) {
      const uint32_t* src = page.argb.data() + std::size_t(y) * std::size_t(page.width);
      uint32_t* dst = frame.data() + std::size_t(y) * kFrameWidth;
      for (int x = 0; x < w; ++x) dst[x] = src[x] | 0xFF000000u;
    }
    return;
  }

  if (page.index.size() < std::size_t(page.width) * std::size_t(page.height)) return;
  // 256 entries so that any byte indexes safely; only 0..15 occur.
  std::array<uint32_t, 256> lut;
  // Alpha is forced to 0xFF, and i & 15 maps every byte onto the 16-entry palette.
  for (std::size_t i = 0; i < lut.size(); ++i) lut[i] = page.palette[i & 15] | 0xFF000000u;
  if (full) {
    const uint8_t* src = page.index.data();
    uint32_t* dst = frame.data();
    const std::size_t n = frame.size();
    for (std::size_t i = 0; i < n; ++i) dst[i] = lut[src[i]];
    return;
  }
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = page.index.data() + std::size_t(y) * std::size_t(page.width);
    uint32_t* dst = frame.data() + std::size_t(y) * kFrameWidth;
    for (int x = 0; x < w; ++x) dst[x] = lut[src[x]];
  }
}

Viewport letterbox(int window_width, int window_height) {
  if (window_width <= 0 || window_height <= 0) return {};
  // For a 1920×1080 window, scale = min(3, 2.25) = 2.25, which gives a 1440×1080 viewport at x =
  // 240, y = 0.
  const double scale = std::min(double(window_width) / kFrameWidth, double(window_height) / kFrameHeight);
  Viewport v;
  v.width = std::clamp(int(std::lround(kFrameWidth * scale)), 1, window_width);
  v.height = std::clamp(int(std::lround(kFrameHeight * scale)), 1, window_height);
  v.x = (window_width - v.width) / 2;
  v.y = (window_height - v.height) / 2;
  return v;
}

}  // namespace fleet
