// The picture the window shows: a 640x480 frame of 0xFFRRGGBB pixels made
// from the shown page, and where it goes inside a window of any size.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/page.hpp"

namespace fleet {

constexpr int kFrameWidth = kScreenWidth;
constexpr int kFrameHeight = kScreenHeight;

// Fills `frame` (resized to 640x480) with the page's colours, opaque: the
// 16-colour page through its palette, a picture page as it is. A page of
// another size is copied from its top-left corner, the rest black.
void page_to_frame(const Page& page, std::vector<uint32_t>& frame);

// The part of a window the frame is drawn into: as large as fits with the
// 4:3 aspect kept, centred, black bars on the rest. y counts from the bottom
// as OpenGL's viewport does.
struct Viewport {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Viewport&) const = default;
};
Viewport letterbox(int window_width, int window_height);

}  // namespace fleet
