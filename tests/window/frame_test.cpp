// What the window shows: the frame made from a page, where it goes in the
// window, and the error box drawn over it.
#include "platform/window/frame.hpp"

#include <gtest/gtest.h>

#include "platform/page.hpp"
#include "platform/window/error_box.hpp"

namespace fleet {
namespace {

// Each index changes every 40 columns and every row, so columns 39 and 40 straddle a change; every
// sampled pixel must be its palette entry with the alpha byte forced to 0xFF.
TEST(DesktopFrame, SixteenColourPageGoesThroughItsPalette) {
  Page page = Page::sixteen_colour();
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      page.index[std::size_t(y * kScreenWidth + x)] = uint8_t((x / 40 + y) % 16);
  page.palette[5] = 0xFFA200;  // orange, as the game sets it
  std::vector<uint32_t> frame;
  page_to_frame(page, frame);
  ASSERT_EQ(frame.size(), std::size_t(kFrameWidth * kFrameHeight));
  for (int y : {0, 1, 240, 479})
    for (int x : {0, 39, 40, 200, 639}) {
      const uint8_t i = page.index[std::size_t(y * kScreenWidth + x)];
      EXPECT_EQ(frame[std::size_t(y * kFrameWidth + x)], 0xFF000000u | page.palette[i]) << x << "," << y;
    }
  // Every pixel of index 5 changes with the palette entry.
  page.palette[5] = 0x123456;
  page_to_frame(page, frame);
  // Index 5*40 is row 0, column 200, whose index is (200 / 40 + 0) % 16 = 5, so this pixel shows
  // the entry just changed after the second conversion.
  EXPECT_EQ(frame[5 * 40], 0xFF123456u);
}

TEST(DesktopFrame, PicturePageIsCopiedOpaque) {
  Page page = Page::picture(kScreenWidth, kScreenHeight);
  // The top byte of every pixel is cleared, so a plain copy would fail: the frame must set alpha
  // to 0xFF itself.
  for (std::size_t i = 0; i < page.argb.size(); ++i) page.argb[i] = uint32_t(i * 2654435761u) & 0x00FFFFFFu;
  std::vector<uint32_t> frame;
  page_to_frame(page, frame);
  for (std::size_t i : {std::size_t(0), std::size_t(12345), page.argb.size() - 1})
    EXPECT_EQ(frame[i], page.argb[i] | 0xFF000000u);
}

// The frame starts white; afterwards everything outside the 100x50 corner must be opaque black, so
// the conversion clears what the page does not cover.
TEST(DesktopFrame, PageOfAnotherSizeFillsTheTopLeftCorner) {
  Page small = Page::picture(100, 50);
  std::fill(small.argb.begin(), small.argb.end(), 0xFF00FF00u);
  std::vector<uint32_t> frame(std::size_t(kFrameWidth * kFrameHeight), 0xFFFFFFFFu);
  page_to_frame(small, frame);
  EXPECT_EQ(frame[0], 0xFF00FF00u);
  // Row 49, column 99 is the corner's last pixel; the next two checks sit one past its right edge
  // and one below it.
  EXPECT_EQ(frame[std::size_t(49 * kFrameWidth + 99)], 0xFF00FF00u);
  EXPECT_EQ(frame[std::size_t(49 * kFrameWidth + 100)], 0xFF000000u);
  EXPECT_EQ(frame[std::size_t(50 * kFrameWidth)], 0xFF000000u);

  Page broken = Page::sixteen_colour();
  // The index buffer is far shorter than a sixteen-colour page needs; the frame must keep its full
  // size all the same.
  broken.index.resize(10);  // must not read past the end
  page_to_frame(broken, frame);
  EXPECT_EQ(frame.size(), std::size_t(kFrameWidth * kFrameHeight));
}

// For example, 1280x720 gives a 960x720 picture, since 720 * 4 / 3 = 960, left at (1280 - 960) / 2
// = 160; 640x960 gives 640x480 at y = (960 - 480) / 2 = 240. A zero window gives an empty
// viewport, and 1x1 keeps its one pixel.
TEST(DesktopFrame, LetterboxKeepsTheAspectAndCentres) {
  struct Case {
    int w, h;
    Viewport want;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},       {800, 480, {80, 0, 640, 480}},  {1280, 720, {160, 0, 960, 720}},
      {1920, 1080, {240, 0, 1440, 1080}}, {640, 960, {0, 240, 640, 480}}, {1024, 768, {0, 0, 1024, 768}},
      {320, 480, {0, 120, 320, 240}},     {0, 0, {0, 0, 0, 0}},           {1, 1, {0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    const Viewport v = letterbox(c.w, c.h);
    EXPECT_EQ(v, c.want) << c.w << "x" << c.h << " gave " << v.x << "," << v.y << " " << v.width << "x"
                         << v.height;
  }
}

// The message's closing "Continue?" is replaced by the question with " (Y/N)", after a blank line;
// the title is followed by a blank line too.
TEST(DesktopErrorBox, LinesEndInTheQuestionAndWrap) {
  auto lines = error_box_lines("Unhandled Error #53", "Line: 1 (in main module)\nFile not found\nContinue?");
  EXPECT_EQ(lines, (std::vector<std::string>{"Unhandled Error #53", "", "Line: 1 (in main module)",
                                             "File not found", "", "Continue? (Y/N)"}));

  // 150 characters wrap to 72 + 72 + 6, so title, blank, three pieces, blank and question make 7
  // lines.
  const std::string long_line(150, 'x');
  lines = error_box_lines("T", long_line);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[2].size(), 72u);
  EXPECT_EQ(lines[3].size(), 72u);
  EXPECT_EQ(lines[4].size(), 6u);

  std::string many;
  for (int i = 0; i < 100; ++i) many += "line\n";
  // A hundred message lines are cut so the box holds 24 lines in all, still ending in the
  // question.
  lines = error_box_lines("T", many);
  EXPECT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines.back(), "Continue? (Y/N)");
}

TEST(DesktopErrorBox, DrawnCentredOnTheTextGridOverThePicture) {
  Font font;
  for (int c = 0; c < 256; ++c)
    for (int r = 0; r < 16; ++r) font.glyphs[std::size_t(c)][std::size_t(r)] = uint8_t(c ^ (r * 37));
  font.glyphs[' '] = {};  // a blank is empty, as in every real font
  const uint32_t picture = 0xFF336699u;
  std::vector<uint32_t> frame(std::size_t(kFrameWidth * kFrameHeight), picture);
  draw_error_box(frame, font, "Unhandled Error #5",
                 "Line: 1 (in main module)\nIllegal function call\nContinue?");

  // The box is found as the bounding rectangle of every pixel that differs from the picture.
  int left = kFrameWidth, right = -1, top = kFrameHeight, bottom = -1;
  for (int y = 0; y < kFrameHeight; ++y)
    for (int x = 0; x < kFrameWidth; ++x)
      if (frame[std::size_t(y * kFrameWidth + x)] != picture) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, 0) << "no box drawn";
  // Its edges must fall on the 8x16 text grid, and it may sit at most one cell off centre either
  // way.
  EXPECT_EQ(left % 8, 0);
  EXPECT_EQ((right + 1) % 8, 0);
  EXPECT_EQ(top % 16, 0);
  EXPECT_EQ((bottom + 1) % 16, 0);
  EXPECT_LE(std::abs(left - (kFrameWidth - 1 - right)), 8);
  EXPECT_LE(std::abs(top - (kFrameHeight - 1 - bottom)), 16);

  // The last text row inside the border holds the question, glyph by glyph,
  // two cells in from the box's left edge.
  const std::string question = "Continue? (Y/N)";
  // The box's bottom text row is the border, so the question row starts two rows, 32 pixels, above
  // the box's lower edge.
  const int row_y = bottom + 1 - 2 * 16;
  for (std::size_t i = 0; i < question.size(); ++i) {
    const int cell_x = left + int(2 + i) * 8;
    // Cell 1 of the row lies between the border and the text, so it gives the box's background
    // colour.
    const uint32_t bg = frame[std::size_t(row_y * kFrameWidth + left + 8)];  // a margin cell
    for (int r = 0; r < 16; ++r)
      for (int b = 0; b < 8; ++b) {
        // The most significant bit of a glyph row is the cell's leftmost pixel.
        const bool on = font.glyphs[uint8_t(question[i])][std::size_t(r)] & (0x80 >> b);
        const uint32_t px = frame[std::size_t((row_y + r) * kFrameWidth + cell_x + b)];
        if (on)
          EXPECT_NE(px, bg) << question[i];
        else
          EXPECT_EQ(px, bg) << question[i];
      }
  }
}

}  // namespace
}  // namespace fleet
