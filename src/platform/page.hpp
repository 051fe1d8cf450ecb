// A screen page: the 16-colour page of palette indices or a 32-bit picture
// page, each with its own text grid state, colours and pens.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

namespace fleet {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kTextColumns = 80;
constexpr int kTextRows = 30;
constexpr int kPrintRows = 29;  // rows 1..29 scroll; row 30 never does

// The standard 16-colour palette as 0x00RRGGBB.
extern const std::array<uint32_t, 16> kDefaultPalette;

// What was last printed into one text cell (for tests and the text dump).
struct TextCell {
  uint8_t glyph = 32;
  uint8_t fg = 7;
  uint8_t bg = 0;
};

struct Page {
  bool truecolour = false;  // true: a 32-bit picture page (or a loaded image)
  int width = kScreenWidth;
  int height = kScreenHeight;
  std::vector<uint8_t> index;   // palette indices, 16-colour page only
  std::vector<uint32_t> argb;   // 0xAARRGGBB, picture pages and images only
  std::array<uint32_t, 16> palette = kDefaultPalette;

  // Text state.
  int row = 1;
  int column = 1;
  bool pending_wrap = false;
  int fg = 15;
  int bg = 0;
  std::array<TextCell, kTextColumns * kTextRows> grid{};

  // Graphics state.
  int draw_colour = 15;
  float pen_x = 320.0f;
  float pen_y = 240.0f;
  double path_angle = 0.0;  // degrees, counter-clockwise on the screen
  double path_scale = 1.0;  // pixels per unit

  // The text cells in which drawing (not printing) has changed a pixel
  // since the text grid was last brought up to date. The platform forgets
  // the characters drawn over there, so the grid holds only what the screen
  // still shows.
  std::bitset<kTextColumns * kTextRows> drawn_over;
  // (x, y) lies on the page; a larger picture page has no text beyond the grid.
  // Called for every pixel drawing changes, so it is kept to a few shifts.
  void mark_drawn_over(int x, int y) {
    constexpr unsigned kCellWidth = 8, kCellHeight = 16;
    const auto ux = unsigned(x), uy = unsigned(y);
    if (ux < kTextColumns * kCellWidth && uy < kTextRows * kCellHeight)
      drawn_over[(uy / kCellHeight) * kTextColumns + ux / kCellWidth] = true;
  }

  // Bumped by every change of the page, the text cursor's moves included.
  uint64_t version = 0;
  // Bumped only when what the page shows changes: a pixel or the palette.
  // Menus reprint themselves on every pass; a presenter that looks at this
  // skips a page redrawn exactly as it was.
  uint64_t drawn_version = 0;

  static Page sixteen_colour();
  static Page picture(int width, int height);

  TextCell& cell(int row1, int column1) { return grid[(row1 - 1) * kTextColumns + (column1 - 1)]; }
  const TextCell& cell(int row1, int column1) const { return grid[(row1 - 1) * kTextColumns + (column1 - 1)]; }

  // Pixel as 0x00RRGGBB whatever the kind of page.
  uint32_t rgb(int x, int y) const;
};

}  // namespace fleet
