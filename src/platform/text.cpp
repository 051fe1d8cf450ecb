#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "platform/platform.hpp"

namespace fleet {

namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr uint32_t kPictureTextWhite = 0xFFFFFFFFu;
constexpr uint32_t kPictureTextBlack = 0xFF000000u;

// One row of a glyph (its leftmost pixel in the high bit) as eight bytes in
// page order, 0xFF where the font sets a pixel: a whole cell row of the
// 16-colour page is then made, compared and written eight pixels at a time.
constexpr std::array<uint64_t, 256> kRowMasks = [] {
  std::array<uint64_t, 256> masks{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    std::array<uint8_t, 8> row{};
    for (unsigned x = 0; x < 8; ++x) row[x] = (bits << x) & 0x80 ? 0xFF : 0x00;
    masks[bits] = std::bit_cast<uint64_t>(row);
  }
  return masks;
}();

constexpr uint64_t kEveryByte = 0x0101010101010101ull;

// The same for a picture page, whose text is always white on black.
using PictureRow = std::array<uint32_t, kCellWidth>;
constexpr std::array<PictureRow, 256> kPictureRows = [] {
  std::array<PictureRow, 256> rows{};
  for (unsigned bits = 0; bits < 256; ++bits)
    for (unsigned x = 0; x < kCellWidth; ++x)
      rows[bits][x] = (bits << x) & 0x80 ? kPictureTextWhite : kPictureTextBlack;
  return rows;
}();

}  // namespace

void Platform::set_text_cursor(int row, int column) {
  if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns)
    return fail(error::kIllegalFunctionCall,
                "text cursor " + std::to_string(row) + ", " + std::to_string(column));
  Page& page = *shown_;
  page.row = row;
  page.column = column;
  page.pending_wrap = false;
}

void Platform::set_text_colour(int foreground) {
  if (!sixteen_colour_shown() || foreground < 0 || foreground > 15)
    return fail(error::kIllegalFunctionCall, "text colour " + std::to_string(foreground));
  shown_->fg = foreground;
}

// Draws one glyph cell in the page's current colours and records it in the
// text grid. A picture page always prints opaque white on opaque black.
// Menus reprint the same text on every pass while they wait, so a cell drawn
// exactly as it stood leaves the page's drawn version alone.
void Platform::draw_cell(int row, int column, uint8_t glyph) {
  Page& page = *shown_;
  page.cell(row, column) = TextCell{glyph, static_cast<uint8_t>(page.fg), static_cast<uint8_t>(page.bg)};
  const auto& rows = font_.glyphs[glyph];
  const int x0 = (column - 1) * kCellWidth;
  const int y0 = (row - 1) * kCellHeight;
  const int x_end = std::min(x0 + kCellWidth, page.width);
  const int y_end = std::min(y0 + kCellHeight, page.height);
  // A cell cut by the right edge of a narrow picture page is drawn pixel
  // by pixel; every other one a row at a time.
  const bool whole_rows = x_end - x0 == kCellWidth;
  bool changed = false;
  if (page.truecolour) {
    for (int y = y0; y < y_end; ++y) {
      const unsigned bits = rows[y - y0];
      uint32_t* line = page.argb.data() + static_cast<size_t>(y) * page.width;
      if (whole_rows) {
        const PictureRow& want = kPictureRows[bits & 0xFF];
        if (std::memcmp(line + x0, want.data(), sizeof want) != 0) {
          std::memcpy(line + x0, want.data(), sizeof want);
          changed = true;
        }
        continue;
      }
      for (int x = x0; x < x_end; ++x) {
        const uint32_t pixel = kPictureRows[bits & 0xFF][x - x0];
        changed |= line[x] != pixel;
        line[x] = pixel;
      }
    }
  } else {
    const auto fg = static_cast<uint8_t>(page.fg), bg = static_cast<uint8_t>(page.bg);
    const uint64_t fg8 = kEveryByte * fg, bg8 = kEveryByte * bg;
    for (int y = y0; y < y_end; ++y) {
      const unsigned bits = rows[y - y0];
      uint8_t* line = page.index.data() + static_cast<size_t>(y) * page.width;
      if (whole_rows) {
        const uint64_t mask = kRowMasks[bits & 0xFF];
        const uint64_t want = (fg8 & mask) | (bg8 & ~mask);
        uint64_t have;
        std::memcpy(&have, line + x0, sizeof have);
        changed |= have != want;
        std::memcpy(line + x0, &want, sizeof want);
        continue;
      }
      for (int x = x0; x < x_end; ++x) {
        const uint8_t pixel = (bits << (x - x0)) & 0x80 ? fg : bg;
        changed |= line[x] != pixel;
        line[x] = pixel;
      }
    }
  }
  if (changed) ++page.drawn_version;
}

namespace {

// Whether the cell's pixels still show its character: most of the glyph's
// pixels still in the text colour, and most of the rest not (a glyph that
// lights the whole cell aside). A grid line drawn across a word leaves it
// readable, and kept; a box filled over it, a picture put over it or a
// fill in the text's own colour does not. A character printed in its own
// background colour was never seen, and is left to whoever reads the grid.
bool character_shown(const Page& page, const Font& font, int row, int column) {
  const TextCell& cell = page.cell(row, column);
  const auto& rows = font.glyphs[cell.glyph];
  const bool lit_somewhere = std::any_of(rows.begin(), rows.end(), [](uint8_t bits) { return bits != 0; });
  if (!lit_somewhere || (!page.truecolour && cell.fg == cell.bg)) return true;
  const int x0 = (column - 1) * kCellWidth, y0 = (row - 1) * kCellHeight;
  int lit = 0, lit_kept = 0, unlit = 0, unlit_kept = 0;
  if (!page.truecolour && x0 + kCellWidth <= page.width) {
    // A row of the cell at a time, eight pixels in one word as draw_cell
    // writes them: `same` holds a high bit in each byte in the text colour.
    constexpr uint64_t kHighBits = 0x8080808080808080ull, kLowBits = 0x7F7F7F7F7F7F7F7Full;
    const uint64_t fg8 = kEveryByte * cell.fg;
    for (int y = y0; y < std::min(y0 + kCellHeight, page.height); ++y) {
      uint64_t have;
      std::memcpy(&have, page.index.data() + static_cast<size_t>(y) * page.width + x0, sizeof have);
      const uint64_t differs = have ^ fg8;
      const uint64_t same = ~(((differs & kLowBits) + kLowBits) | differs | kLowBits);
      const uint64_t glyph = kRowMasks[rows[y - y0]] & kHighBits;
      // The high bits of a word counted by adding its bytes in the top one.
      const auto count = [](uint64_t high_bits) { return int(((high_bits >> 7) * kEveryByte) >> 56); };
      lit += count(glyph);
      lit_kept += count(same & glyph);
      unlit += kCellWidth - count(glyph);
      unlit_kept += count(~same & ~glyph & kHighBits);
    }
    return 2 * lit_kept >= lit && 2 * unlit_kept >= unlit;
  }
  for (int y = y0; y < std::min(y0 + kCellHeight, page.height); ++y) {
    for (int x = x0; x < std::min(x0 + kCellWidth, page.width); ++x) {
      const size_t at = static_cast<size_t>(y) * page.width + x;
      const bool in_text_colour =
          page.truecolour ? page.argb[at] == kPictureTextWhite : page.index[at] == cell.fg;
      if ((rows[y - y0] << (x - x0)) & 0x80) {
        ++lit;
        lit_kept += in_text_colour;
      } else {
        ++unlit;
        unlit_kept += !in_text_colour;
      }
    }
  }
  return 2 * lit_kept >= lit && 2 * unlit_kept >= unlit;
}

}  // namespace

void Platform::forget_text_drawn_over() {
  Page& page = *shown_;
  auto& drawn = page.drawn_over;
  for (size_t at = drawn._Find_first(); at < drawn.size(); at = drawn._Find_next(at)) {
    const int row = int(at / kTextColumns) + 1, column = int(at % kTextColumns) + 1;
    if (!character_shown(page, font_, row, column)) page.cell(row, column).glyph = ' ';
  }
  drawn.reset();
}

void Platform::put_glyph(uint8_t code) { draw_cell(shown_->row, shown_->column, code); }

// Rows 2..29 move up one text row and row 29 is cleared; row 30 stays.
void Platform::scroll_print_area() {
  Page& page = *shown_;
  const int top = 0;
  const int bottom = std::min(kPrintRows * kCellHeight, page.height);  // first pixel row below row 29
  const int last_row = (kPrintRows - 1) * kCellHeight;                 // first pixel row of row 29
  const size_t stride = page.width;
  if (page.truecolour) {
    if (bottom > kCellHeight)
      std::copy(page.argb.begin() + (top + kCellHeight) * stride, page.argb.begin() + bottom * stride,
                page.argb.begin() + top * stride);
    if (last_row < bottom)
      std::fill(page.argb.begin() + last_row * stride, page.argb.begin() + bottom * stride,
                kPictureTextBlack);
  } else {
    if (bottom > kCellHeight)
      std::copy(page.index.begin() + (top + kCellHeight) * stride, page.index.begin() + bottom * stride,
                page.index.begin() + top * stride);
    if (last_row < bottom)
      std::fill(page.index.begin() + last_row * stride, page.index.begin() + bottom * stride,
                static_cast<uint8_t>(page.bg));
  }
  std::copy(page.grid.begin() + kTextColumns, page.grid.begin() + kPrintRows * kTextColumns,
            page.grid.begin());
  std::fill(page.grid.begin() + (kPrintRows - 1) * kTextColumns,
            page.grid.begin() + kPrintRows * kTextColumns,
            TextCell{32, static_cast<uint8_t>(page.fg), static_cast<uint8_t>(page.bg)});
  ++scrolls_;
  ++page.drawn_version;
}

// A new line from any row past the print area's last one scrolls and lands on row 29.
void Platform::new_line() {
  Page& page = *shown_;
  page.column = 1;
  page.pending_wrap = false;
  if (page.row < kPrintRows)
    ++page.row;
  else {
    scroll_print_area();
    page.row = kPrintRows;
  }
}

void Platform::print_text(std::string_view text, bool new_line_wanted) {
  Page& page = *shown_;
  if (page.pending_wrap) {
    if (text.empty()) {
      // The wrap that was held back becomes the requested line end.
      if (new_line_wanted) {
        new_line();
        touch();
      }
      return;
    }
    new_line();
  }
  bool line_made = false;
  for (size_t i = 0; i < text.size(); ++i) {
    put_glyph(static_cast<uint8_t>(text[i]));
    if (page.column < kTextColumns) {
      ++page.column;
      continue;
    }
    const bool more = i + 1 < text.size();
    if (more || new_line_wanted) {
      new_line();
      line_made = !more;
    } else {
      // Held back so that a text ending in the last column does not scroll yet.
      page.pending_wrap = true;
    }
  }
  if (new_line_wanted && !line_made) new_line();
  touch();
}

void Platform::fit_print_item(std::string_view text) {
  const Page& page = *shown_;
  if (page.pending_wrap || page.column == 1) return;
  if (page.column - 1 + static_cast<long>(text.size()) > kTextColumns) {
    new_line();
    touch();
  }
}

void Platform::print_items(std::initializer_list<std::string_view> items, bool end_line) {
  for (std::string_view item : items) {
    fit_print_item(item);
    print_text(item, false);
  }
  if (end_line) print_text("", true);
}

void Platform::print_at(int row, int column, std::string_view text) {
  set_text_cursor(row, column);
  print_text(text, true);
}

std::string Platform::screen_row(int row) const {
  std::string text(kTextColumns, ' ');
  if (row < 1 || row > kTextRows) return text;
  for (int column = 1; column <= kTextColumns; ++column)
    text[column - 1] = static_cast<char>(shown_->cell(row, column).glyph);
  return text;
}

}  // namespace fleet
