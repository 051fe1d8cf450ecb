/*
 * Builds the two kinds of page and reads any pixel back as 0x00RRGGBB.
 */
#include "platform/page.hpp"

#include <cstddef>

namespace fleet {

const std::array<uint32_t, 16> kDefaultPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

Page Page::sixteen_colour() {
  Page page;
  page.truecolour = false;
  // The 16-colour page keeps Page's default 640x480 size: one palette index per pixel, all 0.
  page.index.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
  return page;
}

Page Page::picture(int width, int height) {
  Page page;
  page.truecolour = true;
  page.width = width;
  page.height = height;
  // Every picture pixel starts as opaque black.
  page.argb.assign(static_cast<size_t>(width) * height, 0xFF000000u);
  return page;
}

uint32_t Page::rgb(int x, int y) const {
  const size_t at = static_cast<size_t>(y) * width + x;
  if (truecolour) return argb[at] & 0xFFFFFFu;
  // Masking with 15 keeps any stored byte inside the 16-entry palette.
  return palette[index[at] & 15];
}

}  // namespace fleet
