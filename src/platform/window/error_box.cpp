/*
 * Lays out an error message as rows on the 80×30 text grid of a 640×480 frame and paints them as a
 * bordered box of 8×16 glyphs; error_box_lines decides the rows, and draw_error_box sizes, centres
 * and draws the box from those rows alone.
 */
#include "platform/window/error_box.hpp"

#include <algorithm>

#include "platform/window/frame.hpp"

namespace fleet {

namespace {

constexpr int kInnerColumns = 72;  // the box with its border and margins stays inside 80 columns
constexpr int kMaxTextRows = 24;   // and inside 30 rows

constexpr uint32_t kBoxBackground = 0xFF0000AAu;
constexpr uint32_t kBoxBorder = 0xFFFFFFFFu;
constexpr uint32_t kTitleColour = 0xFFFFFF55u;
constexpr uint32_t kTextColour = 0xFFFFFFFFu;

// Cell (column0, row0) starts at pixel (column0*8, row0*16); each of the glyph's 16 bytes is one
// pixel row, with its top bit as the leftmost pixel.
void draw_glyph(std::vector<uint32_t>& frame, const Font& font, int column0, int row0, uint8_t code,
                uint32_t fg, uint32_t bg) {
  for (int y = 0; y < 16; ++y) {
    const uint8_t bits = font.glyphs[code][std::size_t(y)];
    uint32_t* dst = frame.data() + std::size_t(row0 * 16 + y) * kFrameWidth + std::size_t(column0 * 8);
    for (int x = 0; x < 8; ++x) dst[x] = (bits & (0x80 >> x)) ? fg : bg;
  }
}

}  // namespace

std::vector<std::string> error_box_lines(const std::string& title, const std::string& text) {
  std::vector<std::string> lines;
  auto add_wrapped = [&](std::string line) {
    // A do-while, so an empty line still takes one row; a 150-character line gives rows of 72, 72
    // and 6.
    do {
      lines.push_back(line.substr(0, kInnerColumns));
      line.erase(0, std::min<std::size_t>(line.size(), kInnerColumns));
    } while (!line.empty());
  };
  add_wrapped(title);

  std::vector<std::string> message;
  std::size_t start = 0;
  for (;;) {
    const std::size_t nl = text.find('\n', start);
    message.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  while (!message.empty() && (message.back().empty() || message.back() == "Continue?")) message.pop_back();
  lines.emplace_back();
  for (auto& m : message) add_wrapped(m);
  lines.emplace_back();
  // Keeping 23 rows before the prompt holds the box to kMaxTextRows; the cut may fall inside the
  // message and take the closing blank row with it.
  const std::size_t keep = kMaxTextRows - 1;
  if (lines.size() > keep) lines.resize(keep);
  lines.emplace_back("Continue? (Y/N)");
  return lines;
}

void draw_error_box(std::vector<uint32_t>& frame, const Font& font, const std::string& title,
                    const std::string& text) {
  frame.resize(std::size_t(kFrameWidth) * kFrameHeight, 0xFF000000u);
  const std::vector<std::string> lines = error_box_lines(title, text);
  std::size_t widest = 0;
  for (const auto& l : lines) widest = std::max(widest, l.size());

  // Border, a blank margin column each side, the text.
  const int columns = int(widest) + 4;
  const int rows = int(lines.size()) + 2;
  // Centred on whole cells: with the 15-wide prompt as the widest row there are 19 columns, and
  // left = (80 - 19) / 2 = 30.
  const int left = (kFrameWidth / 8 - columns) / 2;
  const int top = (kFrameHeight / 16 - rows) / 2;

  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const bool top_edge = r == 0, bottom_edge = r == rows - 1;
      const bool left_edge = c == 0, right_edge = c == columns - 1;
      uint8_t code = ' ';
      uint32_t fg = kTextColour;
      if (top_edge || bottom_edge) {
        code = left_edge ? (top_edge ? 0xC9 : 0xC8) : right_edge ? (top_edge ? 0xBB : 0xBC) : 0xCD;
        fg = kBoxBorder;
      } else if (left_edge || right_edge) {
        code = 0xBA;
        fg = kBoxBorder;
      } else if (c >= 2) {
        const std::string& line = lines[std::size_t(r - 1)];
        const std::size_t i = std::size_t(c - 2);
        if (i < line.size()) code = uint8_t(line[i]);
        if (r == 1) fg = kTitleColour;
      }
      draw_glyph(frame, font, left + c, top + r, code, fg, kBoxBackground);
    }
  }
}

}  // namespace fleet
