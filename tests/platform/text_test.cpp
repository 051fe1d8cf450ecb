// Screen pages, the palette and text printing with wrap and scrolling.
#include <gtest/gtest.h>

#include <string>

#include "test_support.hpp"

namespace fleet {
namespace {

using testing::HeadlessGame;

// Collects each error's code in order, so one comparison checks both which errors were raised and
// that no others were.
std::vector<int> error_codes(const Platform& p) {
  std::vector<int> codes;
  for (const ErrorRecord& e : p.errors()) codes.push_back(e.code);
  return codes;
}

// The value packs red in its low byte, then green, then blue: 10303 = 63 + 40 × 256. Each 6-bit
// component c widens to c × 256 / 63, rounded down and capped at 255. So 40 gives 162, 1 gives 4
// and 63 gives 255. The result is 0xRRGGBB.
TEST(Palette, SixBitComponentsWiden) {
  struct Case {
    int index;
    long value;
    uint32_t rgb;
  };
  const Case cases[] = {
      {5, 10303, 0xFFA200},        // red 63, green 40: orange
      {1, 40, 0xA20000},           // 40 * 256 / 63 = 162.5 -> 162
      {2, 63L * 65536, 0x0000FF},  // 63 -> 255 (256 capped)
      {15, 0, 0x000000},          {0, 1 + 256 * 1 + 65536 * 1, 0x040404},
  };
  for (const Case& c : cases) {
    // A fresh game for each case keeps an earlier entry from showing in a later check.
    HeadlessGame g;
    g.platform.set_palette_entry(c.index, c.value);
    EXPECT_EQ(g.platform.page().palette[c.index], c.rgb) << c.value;
    EXPECT_TRUE(g.platform.errors().empty());
  }
}

// An index outside 0..15, a component above 63 or a negative value raises error 5. The palette is
// left at its default.
TEST(Palette, RefusesBadEntriesWithError5) {
  const std::pair<int, long> cases[] = {
      {16, 0}, {-1, 0}, {3, 64}, {3, 64L * 256}, {3, 64L * 65536}, {3, -1},
  };
  for (auto [index, value] : cases) {
    HeadlessGame g;
    g.platform.set_palette_entry(index, value);
    EXPECT_EQ(error_codes(g.platform), std::vector<int>{5}) << index << " " << value;
    EXPECT_EQ(g.platform.page().palette, kDefaultPalette);
  }
  // After the screen switches to a picture page, even a valid entry raises error 5.
  HeadlessGame g;
  g.platform.set_screen_mode(g.platform.create_image(640, 480));
  g.platform.set_palette_entry(5, 10303);
  EXPECT_EQ(error_codes(g.platform), std::vector<int>{5});
}

TEST(ScreenMode, SixteenColourPageIsFreshOnlyAfterARealSwitch) {
  HeadlessGame g;
  Platform& p = g.platform;
  p.set_palette_entry(5, 10303);
  p.print_text("KEEP", false);
  p.set_screen_mode_16();  // already shown: nothing changes
  EXPECT_EQ(p.page().palette[5], 0xFFA200u);
  EXPECT_EQ(g.text_at(1, 1, 4), "KEEP");

  const ImageHandle first = p.create_image(640, 480);
  const ImageHandle second = p.create_image(640, 480);
  // Image handles count down from -2, one per image created.
  EXPECT_EQ(first, -2);
  EXPECT_EQ(second, -3);
  p.set_screen_mode(first);
  EXPECT_FALSE(p.sixteen_colour_shown());
  EXPECT_TRUE(p.page().truecolour);
  // Only a real switch back from a picture page resets things. It brings back the default palette,
  // blanks the text grid, sets foreground 15 and row 1, and clears every index pixel to 0.
  p.set_screen_mode_16();
  EXPECT_TRUE(p.sixteen_colour_shown());
  EXPECT_EQ(p.page().palette, kDefaultPalette);
  EXPECT_EQ(g.text_at(1, 1, 4), "    ");
  EXPECT_EQ(p.page().fg, 15);
  EXPECT_EQ(p.page().row, 1);
  for (uint8_t pixel : p.page().index) ASSERT_EQ(pixel, 0);
}

// Cell (row 3, column 10) starts at pixel x = 9 × 8 = 72, y = 2 × 16 = 32. Each glyph row is a
// byte whose top bit is the leftmost pixel. Lit pixels take the foreground colour and the others
// index 0, and the cursor moves on to column 11.
TEST(Text, GlyphsDrawInTheForegroundOnTheBackground) {
  HeadlessGame g;
  Platform& p = g.platform;
  p.set_text_cursor(3, 10);
  p.set_text_colour(4);
  p.print_text("A", false);
  const auto& glyph = p.font().glyphs['A'];
  int lit = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool on = glyph[y] & (0x80 >> x);
      lit += on;
      ASSERT_EQ(p.page().index[(32 + y) * 640 + 72 + x], on ? 4 : 0) << x << "," << y;
    }
  EXPECT_GT(lit, 10);  // the font really has a letter there
  EXPECT_EQ(g.fg_at(3, 10), 4);
  EXPECT_EQ(p.page().cell(3, 10).glyph, 'A');
  EXPECT_EQ(p.page().column, 11);
}

// On a picture page text ignores the colour setting. Lit pixels are opaque white and the others
// opaque black, and set_text_colour raises error 5 there.
TEST(Text, PicturePagePrintsOpaqueWhiteOnBlack) {
  HeadlessGame g;
  Platform& p = g.platform;
  const ImageHandle h = p.create_image(640, 480);
  p.set_screen_mode(h);
  p.print_text("\xDB ", false);  // a full block, then a blank
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(p.page().argb[y * 640 + x], x < 8 ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
  EXPECT_EQ(g.row(1).substr(0, 1), "\xDB");
  p.set_text_colour(4);
  EXPECT_EQ(error_codes(p), std::vector<int>{5});
}

// The text grid holds only what the screen still shows: a character that
// drawing or a picture covers is forgotten, one that a line merely crosses
// stays, and one printed over a drawing is there.
TEST(Text, TheGridForgetsTheCharactersDrawingCovers) {
  // "Hello" at row 5, columns 10 to 14: pixels x 72..111, y 64..79.
  const struct {
    const char* what;
    void (*draw)(Platform&);
    const char* row_after;
  } cases[] = {
      {"a box filled over it", [](Platform& p) { p.draw_line(72, 64, 111, 79, 1, LineKind::FilledBox); },
       "     "},
      {"a box filled over its first two letters",
       [](Platform& p) { p.draw_line(72, 64, 87, 79, 1, LineKind::FilledBox); }, "  llo"},
      {"a fill in the text's own colour",
       [](Platform& p) { p.draw_line(72, 64, 111, 79, 14, LineKind::FilledBox); }, "     "},
      {"a flood fill from beside it", [](Platform& p) { p.flood_fill(200, 200, 2); }, "     "},
      {"a picture put over its first two letters",
       [](Platform& p) { p.put_image(72, 64, p.create_image(16, 16)); }, "  llo"},
      {"a line drawn across it", [](Platform& p) { p.draw_line(60, 71, 120, 71, 1); }, "Hello"},
      {"a frame drawn around it", [](Platform& p) { p.draw_line(70, 62, 113, 81, 1, LineKind::Box); },
       "Hello"},
      {"a box filled elsewhere", [](Platform& p) { p.draw_line(0, 0, 639, 63, 1, LineKind::FilledBox); },
       "Hello"},
  };
  // Each case prints "Hello" in colour 14 on a fresh game and then draws over it.
  for (const auto& c : cases) {
    HeadlessGame g;
    g.platform.set_text_colour(14);
    g.platform.set_text_cursor(5, 10);
    g.platform.print_text("Hello", false);
    c.draw(g.platform);
    EXPECT_EQ(g.text_at(5, 10, 5), c.row_after) << c.what;
  }

  // Printed over a drawing, and on a picture page, where text is white.
  HeadlessGame g;
  Platform& p = g.platform;
  // The box fills the whole screen before the text is printed, so the text drawn over it stays in
  // the grid.
  p.draw_line(0, 0, 639, 479, 1, LineKind::FilledBox);
  p.print_at(5, 10, "Hello");
  EXPECT_EQ(g.text_at(5, 10, 5), "Hello");
  p.set_screen_mode(p.create_image(640, 480));
  p.print_at(5, 10, "Hello");
  // On a picture page a box over x 72..87 covers the first two cells, which the grid then forgets.
  p.draw_line(72, 64, 87, 79, 4, LineKind::FilledBox);
  EXPECT_EQ(g.text_at(5, 10, 5), "  llo");
}

// Rows run 1..30 and columns 1..80. A position outside these raises error 5 and leaves the cursor
// at row 1, and colours outside 0..15 leave the foreground at 15.
TEST(Text, CursorAndColourLimits) {
  const std::pair<int, int> bad[] = {{0, 1}, {31, 1}, {1, 0}, {1, 81}};
  for (auto [row, column] : bad) {
    HeadlessGame g;
    g.platform.set_text_cursor(row, column);
    EXPECT_EQ(error_codes(g.platform), std::vector<int>{5}) << row << "," << column;
    EXPECT_EQ(g.platform.page().row, 1);
  }
  HeadlessGame g;
  g.platform.set_text_cursor(30, 80);
  EXPECT_TRUE(g.platform.errors().empty());
  g.platform.set_text_colour(16);
  g.platform.set_text_colour(-1);
  EXPECT_EQ(error_codes(g.platform), (std::vector<int>{5, 5}));
  EXPECT_EQ(g.platform.page().fg, 15);
}

// The letters cycle through 'a' to 'z', so letters(15) is "abcdefghijklmno".
std::string letters(int count, char first = 'a') {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>(first + i % 26);
  return text;
}

// Eighty characters fill the row exactly. The new line then makes a single break, not a wrap plus
// a break.
TEST(Text, EightyCharactersWithANewLineBreakOnce) {
  HeadlessGame g;
  Platform& p = g.platform;
  p.print_text(letters(80), true);
  EXPECT_EQ(g.row(1), letters(80));
  EXPECT_EQ(p.page().row, 2);
  EXPECT_EQ(p.page().column, 1);
  EXPECT_FALSE(p.page().pending_wrap);
  p.print_text("next", true);
  EXPECT_EQ(g.text_at(2, 1, 4), "next");
}

// Without a new line the cursor stays in column 80 and the wrap is only held, so the row below is
// not touched until text actually follows.
TEST(Text, EightyCharactersWithoutANewLineHoldTheWrap) {
  HeadlessGame g;
  Platform& p = g.platform;
  p.print_text(letters(80), false);
  EXPECT_EQ(p.page().row, 1);
  EXPECT_EQ(p.page().column, 80);
  EXPECT_TRUE(p.page().pending_wrap);
  p.print_text("", false);  // an empty text keeps the wrap pending
  EXPECT_TRUE(p.page().pending_wrap);
  p.print_text("X", false);  // the next non-empty print starts on the next row
  EXPECT_EQ(g.text_at(2, 1, 1), "X");
  EXPECT_EQ(g.row(1), letters(80));
  EXPECT_EQ(p.page().column, 2);
}

TEST(Text, HeldWrapAndAnEmptyNewLineMakeOneLineBreak) {
  HeadlessGame g;
  Platform& p = g.platform;
  p.print_text(letters(80), false);
  p.print_text("", true);
  EXPECT_EQ(p.page().row, 2);
  EXPECT_EQ(p.page().column, 1);
  p.print_text("Y", false);
  EXPECT_EQ(g.text_at(2, 1, 1), "Y");
}

// Moving the cursor clears the held wrap. "Z" overwrites column 80 of row 1, and row 2 stays
// blank.
TEST(Text, SettingTheCursorDropsAHeldWrap) {
  HeadlessGame g;
  Platform& p = g.platform;
  p.print_text(letters(80), false);
  p.set_text_cursor(1, 80);
  p.print_text("Z", false);
  EXPECT_EQ(g.text_at(1, 80, 1), "Z");
  EXPECT_EQ(g.text_at(2, 1, 1), " ");
}

// From column 71, ten letters fill columns 71..80. The other five go to row 6, columns 1..5,
// leaving the cursor at column 6.
TEST(Text, LongTextWrapsAtColumn80) {
  HeadlessGame g;
  Platform& p = g.platform;
  p.set_text_cursor(5, 71);
  p.print_text(letters(15), false);
  EXPECT_EQ(g.text_at(5, 71, 10), letters(10));
  EXPECT_EQ(g.text_at(6, 1, 5), letters(15).substr(10));
  EXPECT_EQ(p.page().row, 6);
  EXPECT_EQ(p.page().column, 6);
}

// A new line comes before the item only when column + length - 1 passes 80: 75 + 6 - 1 = 80 stays
// and 75 + 7 - 1 = 81 breaks. At column 1 an item too long for the row still stays, and with a
// held wrap the row does not change.
TEST(Text, FitPrintItemStartsANewLineOnlyWhenTheItemRunsPast80) {
  struct Case {
    int column;
    int length;
    bool pending;
    int row_after;
  };
  const Case cases[] = {
      {75, 6, false, 1},   // ends exactly in column 80
      {75, 7, false, 2},   // would run past
      {1, 120, false, 1},  // column 1: never
      {80, 5, true, 1},    // a held wrap: the print itself breaks the line
  };
  for (const Case& c : cases) {
    HeadlessGame g;
    Platform& p = g.platform;
    if (c.pending)
      p.print_text(letters(80), false);
    else
      p.set_text_cursor(1, c.column);
    p.fit_print_item(std::string(c.length, 'x'));
    EXPECT_EQ(p.page().row, c.row_after) << c.column << "+" << c.length;
  }
}

// "Food:" fills columns 70..74 and " 49" (format_single's blank is the separator) 75..77. "and
// more" needs 78..85, so it starts row 2, and ending the line leaves the cursor on row 3. print_at
// also ends its line, so the cursor goes to row 11.
TEST(Text, PrintItemsLaysItemsOutAndEndsTheLine) {
  HeadlessGame g;
  Platform& p = g.platform;
  p.set_text_cursor(1, 70);
  p.print_items({"Food:", format_single(49.0f), "and more"});
  EXPECT_EQ(g.text_at(1, 70, 8), "Food: 49");
  EXPECT_EQ(g.text_at(2, 1, 8), "and more");
  EXPECT_EQ(p.page().row, 3);
  p.print_at(10, 5, "here");
  EXPECT_EQ(g.text_at(10, 5, 4), "here");
  EXPECT_EQ(p.page().row, 11);
}

// Fills rows 1..30 with a letter per row ('A' on row 1) in colour = row % 16.
void fill_rows(Platform& p) {
  for (int row = 1; row <= 30; ++row) {
    p.set_text_cursor(row, 1);
    p.set_text_colour(row % 16);
    p.print_text(std::string(80, static_cast<char>('A' + row - 1)), false);
  }
  // Restores the default foreground so later prints are not drawn in the colour of row 30.
  p.set_text_colour(15);
}

// A new line from row 29 or 30 moves rows 2..29 up one: row r gets the letter 'A' + r. Row 29 is
// blanked, and row 30 keeps what it had, including "new" when that was printed there. Either way
// the cursor ends at row 29, column 1.
TEST(Text, ANewLinePastRow29ScrollsRows1To29AndLeavesRow30) {
  for (int from_row : {29, 30}) {
    HeadlessGame g;
    Platform& p = g.platform;
    fill_rows(p);
    p.set_text_cursor(from_row, 1);
    p.print_text("new", true);
    for (int row = 1; row <= 27; ++row)
      ASSERT_EQ(g.row(row), std::string(80, static_cast<char>('A' + row))) << from_row << ":" << row;
    if (from_row == 29)
      EXPECT_EQ(g.row(28), "new" + std::string(77, 'A' + 28));
    else
      EXPECT_EQ(g.row(28), std::string(80, 'A' + 28));
    EXPECT_EQ(g.row(29), std::string(80, ' '));
    EXPECT_EQ(g.row(30).substr(3), std::string(77, 'A' + 29));
    EXPECT_EQ(g.row(30).substr(0, 3), from_row == 30 ? "new" : std::string(3, 'A' + 29));
    EXPECT_EQ(p.page().row, 29);
    EXPECT_EQ(p.page().column, 1);

    // The pixels moved with the grid: row 1 now shows row 2's letter in row 2's colour.
    const auto& glyph = p.font().glyphs['B'];
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(p.page().index[y * 640 + x], (glyph[y] & (0x80 >> x)) ? 2 : 0);
    EXPECT_EQ(g.fg_at(1, 1), 2);
    // Row 29 was cleared to the background; row 30 kept its pixels.
    for (int y = 28 * 16; y < 29 * 16; ++y)
      for (int x = 0; x < 640; ++x) ASSERT_EQ(p.page().index[y * 640 + x], 0);
    // Row 30 was printed in colour 30 % 16 = 14 and is not scrolled.
    EXPECT_EQ(g.fg_at(30, 50), 30 % 16);
  }
}

// "x" and "y" take columns 79 and 80. "z" wraps, which scrolls as a new line on row 30 would, so
// it lands at row 29, column 1, and row 1 now holds the former row 2.
TEST(Text, WrappingOnRow30LandsOnRow29) {
  HeadlessGame g;
  Platform& p = g.platform;
  fill_rows(p);
  p.set_text_cursor(30, 79);
  p.print_text("xyz", false);
  EXPECT_EQ(g.text_at(30, 79, 2), "xy");
  EXPECT_EQ(g.text_at(29, 1, 1), "z");
  EXPECT_EQ(g.text_at(29, 2, 3), "   ");
  EXPECT_EQ(g.row(1), std::string(80, 'B'));
}

// The version rises on a print, a palette change and even an empty print that only ends the line.
TEST(Text, EveryChangeBumpsTheVersion) {
  HeadlessGame g;
  Platform& p = g.platform;
  uint64_t version = p.page().version;
  p.print_text("a", false);
  EXPECT_GT(p.page().version, version);
  version = p.page().version;
  p.set_palette_entry(1, 0);
  EXPECT_GT(p.page().version, version);
  version = p.page().version;
  p.print_text("", true);
  EXPECT_GT(p.page().version, version);
}

// Menus reprint themselves on every pass while they wait: a print that
// changes no pixel must leave the page as drawn, and every print that does
// change one must mark it, or the window would show a stale picture.
TEST(Text, OnlyAPrintThatChangesAPixelMarksThePageDrawn) {
  // drawn_version changes only when pixels change. The same text in the same colour changes
  // nothing, while a new colour or one changed letter does.
  HeadlessGame g;
  Platform& p = g.platform;
  auto reprint_changes = [&](const char* text) {
    const uint64_t before = p.page().drawn_version;
    p.print_at(5, 10, text);
    return p.page().drawn_version != before;
  };
  EXPECT_TRUE(reprint_changes("Start New Game"));
  EXPECT_FALSE(reprint_changes("Start New Game"));
  p.set_text_colour(4);
  EXPECT_TRUE(reprint_changes("Start New Game"));
  EXPECT_TRUE(reprint_changes("Start New Gamf"));
  EXPECT_FALSE(reprint_changes("Start New Gamf"));
  // A pixel drawn over the text is put right by printing the same text again.
  const uint32_t under = p.page().rgb(75, 70);
  p.plot_point(75, 70, 14);
  EXPECT_TRUE(reprint_changes("Start New Gamf"));
  EXPECT_EQ(p.page().rgb(75, 70), under);

  // A picture page, and one so narrow that its edge cuts the fourth
  // glyph (column 13) in half.
  for (int width : {640, 100}) {
    p.set_screen_mode(p.create_image(width, 480));
    EXPECT_TRUE(reprint_changes("Continue Old Game")) << width;
    EXPECT_FALSE(reprint_changes("Continue Old Game")) << width;
    EXPECT_TRUE(reprint_changes("Conxinue Old Game")) << width;
    EXPECT_FALSE(reprint_changes("Conxinue Old Game")) << width;
  }
}

// Codes come in call order. char_string(256) and char_string(-1) raise 5 each, giving an empty
// string. 32767.5 (rounding to 32768) and 1e10 each raise 6 and give 0, and subscript 106 above
// the bound 105 raises 9.
TEST(Text, CharStringAndCheckedConversions) {
  HeadlessGame g;
  Platform& p = g.platform;
  EXPECT_EQ(p.char_string(65), "A");
  EXPECT_EQ(p.char_string(0), std::string(1, '\0'));
  EXPECT_EQ(p.char_string(255), "\xFF");
  EXPECT_EQ(p.char_string(256), "");
  EXPECT_EQ(p.char_string(-1), "");
  EXPECT_EQ(p.to_integer_checked(2.5), 2);
  EXPECT_EQ(p.to_integer_checked(-32768.5), -32768);
  EXPECT_EQ(p.to_integer_checked(32767.5), 0);
  EXPECT_EQ(p.to_integer_checked(1e10), 0);
  EXPECT_TRUE(p.check_subscript(105, 0, 105));
  EXPECT_FALSE(p.check_subscript(106, 0, 105));
  EXPECT_EQ(error_codes(p), (std::vector<int>{5, 5, 6, 6, 9}));
}

}  // namespace
}  // namespace fleet
