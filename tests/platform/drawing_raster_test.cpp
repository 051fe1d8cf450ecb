// The rasterising functions on bare pages: lines, boxes, ellipses, fills.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <map>

#include "drawing_pixels.hpp"
#include "platform/raster.hpp"

namespace fleet {
namespace {

using drawing_test::art;
using drawing_test::at;
using drawing_test::count_not_zero;
using drawing_test::pixels_of;

// Angles for the arc cases are in radians.
constexpr double kPi = 3.14159265358979323846;

// One line case: its two endpoints, given as doubles, are drawn on a fresh page with colour 12.
struct LineCase {
  const char* name;
  double x1, y1, x2, y2;
};

// A line covers both ends and exactly one pixel per step along its longer
// axis, each step moving at most one pixel across it.
TEST(DrawingRaster, LineCoversEndsAndStepsWithoutGaps) {
  // The last case ends at 639,479, the bottom-right pixel of the 640 by 480 page that the clipping
  // counts below imply, so an end on the last row and column must still be drawn.
  const LineCase cases[] = {
      {"horizontal", 10, 10, 20, 10},
      {"horizontal backwards", 20, 10, 10, 10},
      {"vertical", 5, 40, 5, 7},
      {"diagonal", 0, 0, 30, 30},
      {"anti-diagonal", 30, 0, 0, 30},
      {"shallow", 0, 0, 10, 3},
      {"steep", 3, 50, 7, 10},
      {"single point", 9, 9, 9, 9},
      {"touching corner", 639, 479, 630, 470},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Page page = Page::sixteen_colour();
    raster::line(page, c.x1, c.y1, c.x2, c.y2, 12);
    EXPECT_EQ(at(page, int(c.x1), int(c.y1)), 12);
    EXPECT_EQ(at(page, int(c.x2), int(c.y2)), 12);
    const auto drawn = pixels_of(page, 12);
    // Ties count as x-major, so the diagonals step along x. For "shallow" (0,0 to 10,3), along_x
    // is true and steps is 10, so exactly 11 pixels are expected; a single point gives 0 steps and
    // one pixel.
    const bool along_x = std::fabs(c.x2 - c.x1) >= std::fabs(c.y2 - c.y1);
    const int steps = int(std::max(std::fabs(c.x2 - c.x1), std::fabs(c.y2 - c.y1)));
    EXPECT_EQ(int(drawn.size()), steps + 1);
    // One pixel per major coordinate, neighbours at most one apart across.
    std::map<int, int> across;
    // Keyed by the major coordinate, so two pixels in one column (or row) collapse into one entry
    // and the size check on the next line fails.
    for (auto [x, y] : drawn) across[along_x ? x : y] = along_x ? y : x;
    EXPECT_EQ(int(across.size()), steps + 1);
    // The map is ordered by key, so this walks consecutive major coordinates; stopping one before
    // the end lets std::next be compared without going past it.
    for (auto it = across.begin(); std::next(it) != across.end(); ++it)
      EXPECT_LE(std::abs(std::next(it)->second - it->second), 1);
  }
}

struct ClipCase {
  const char* name;
  double x1, y1, x2, y2;
  std::vector<std::pair<int, int>> on;  // pixels that must be drawn
  int count;                            // pixels drawn in all
};

// Parts outside the page are dropped; far-off ends neither hang nor
// overflow, and the visible part stays on the line's true course.
TEST(DrawingRaster, LineIsClippedToThePage) {
  // The counts follow from the page's size: a full row is 640 pixels; the 45-degree line leaves
  // the bottom at 479,479, giving 480; the steep one covers rows 0 to 10, giving 11; y 480 is one
  // row past the last.
  const ClipCase cases[] = {
      {"across the page", -100, 5, 700, 5, {{0, 5}, {639, 5}}, 640},
      {"far beyond both sides", -1e12, 240, 1e12, 240, {{0, 240}, {639, 240}}, 640},
      {"far diagonal", -1e9, -1e9, 1e9, 1e9, {{0, 0}, {479, 479}}, 480},
      {"steep from far above", 100, -5e8, 100, 10, {{100, 0}, {100, 10}}, 11},
      {"wholly off the page", -50, -50, -10, 400, {}, 0},
      {"below the page", 0, 480, 639, 480, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Page page = Page::sixteen_colour();
    raster::line(page, c.x1, c.y1, c.x2, c.y2, 9);
    for (auto [x, y] : c.on) EXPECT_EQ(at(page, x, y), 9) << x << "," << y;
    // Counting every painted pixel also catches stray pixels that the listed points would miss.
    EXPECT_EQ(count_not_zero(page), c.count);
  }
  // Every pixel of the diagonal is checked, not only its ends, so rounding after clipping ends at
  // plus or minus 1e9 must still give exactly y == x. ASSERT stops at the first miss.
  Page page = Page::sixteen_colour();
  raster::line(page, -1e9, -1e9, 1e9, 1e9, 9);
  for (int i = 0; i < 480; ++i) ASSERT_EQ(at(page, i, i), 9) << i;
}

TEST(DrawingRaster, BoxesTakeTheirCornersInEitherOrder) {
  // The same two corners, 10,20 and 14,23, in all four orders: as given, both swapped, and x or y
  // swapped alone.
  const double corners[][4] = {{10, 20, 14, 23}, {14, 23, 10, 20}, {10, 23, 14, 20}, {14, 20, 10, 23}};
  // art's window 9..24 here spans 7 columns and 6 rows, so both of its bounds are inclusive. The
  // box covers x 10..14 and y 20..23, including both corners.
  const std::vector<std::string> outline = {
      ".......",  //
      ".66666.",  //
      ".6...6.",  //
      ".6...6.",  //
      ".66666.",  //
      ".......",
  };
  const std::vector<std::string> filled = {
      ".......", ".77777.", ".77777.", ".77777.", ".77777.", ".......",
  };
  for (const auto& c : corners) {
    SCOPED_TRACE(::testing::Message() << c[0] << "," << c[1] << " " << c[2] << "," << c[3]);
    Page page = Page::sixteen_colour();
    raster::box(page, c[0], c[1], c[2], c[3], 6);
    EXPECT_EQ(art(page, 9, 19, 15, 24), outline);
    Page solid = Page::sixteen_colour();
    raster::fill_box(solid, c[0], c[1], c[2], c[3], 7);
    EXPECT_EQ(art(solid, 9, 19, 15, 24), filled);
  }
}

TEST(DrawingRaster, BoxesAreClippedToThePage) {
  Page page = Page::sixteen_colour();
  // Rows 470 to 479 are left after clipping: 10 rows of 640 pixels.
  raster::fill_box(page, -1e15, 470, 1e15, 1e15, 3);
  EXPECT_EQ(count_not_zero(page), 640 * 10);
  EXPECT_EQ(at(page, 0, 470), 3);
  EXPECT_EQ(at(page, 639, 479), 3);
  EXPECT_EQ(at(page, 0, 469), 0);

  Page outline = Page::sixteen_colour();
  // The left edge x=-10, the top y=-10 and the bottom y=700 all lie off the page, leaving column 5
  // over rows 0..479, which is 480 pixels.
  raster::box(outline, -10, -10, 5, 700, 4);  // only the right edge shows
  EXPECT_EQ(pixels_of(outline, 4).size(), 480u);
  EXPECT_EQ(at(outline, 5, 0), 4);
  EXPECT_EQ(at(outline, 5, 479), 4);
}

TEST(DrawingRaster, CircleOfRadiusFive) {
  Page page = Page::sixteen_colour();
  raster::ellipse(page, 100, 100, 5, 5, 15);
  // With radius 5 at 100,100, the extremes fall on 95 and 105, the second and twelfth characters
  // of the window that starts at 94. The top row spans x 98 to 102.
  const std::vector<std::string> expected = {
      ".............",  //
      "....FFFFF....",  //
      "...F.....F...",  //
      "..F.......F..",  //
      ".F.........F.",  //
      ".F.........F.",  //
      ".F.........F.",  //
      ".F.........F.",  //
      ".F.........F.",  //
      "..F.......F..",  //
      "...F.....F...",  //
      "....FFFFF....",  //
      ".............",
  };
  EXPECT_EQ(art(page, 94, 94, 106, 106), expected);
}

TEST(DrawingRaster, SmallRadiiAndAspect) {
  Page dot = Page::sixteen_colour();
  // Radius 0 paints only the centre; radius 1 paints the four neighbours but neither the centre
  // nor the diagonals.
  raster::ellipse(dot, 50, 60, 0, 0, 2);
  EXPECT_EQ(art(dot, 49, 59, 51, 61), (std::vector<std::string>{"...", ".2.", "..."}));

  Page one = Page::sixteen_colour();
  raster::ellipse(one, 50, 60, 1, 1, 2);
  EXPECT_EQ(art(one, 49, 59, 51, 61), (std::vector<std::string>{".2.", "2.2", ".2."}));

  Page wide = Page::sixteen_colour();
  // Radii 20 and 4 put the extremes at x 80 and 120 and at y 96 and 104; the pixels one beyond
  // them stay unpainted.
  raster::ellipse(wide, 100, 100, 20, 4, 1);
  EXPECT_EQ(at(wide, 120, 100), 1);
  EXPECT_EQ(at(wide, 80, 100), 1);
  EXPECT_EQ(at(wide, 100, 96), 1);
  EXPECT_EQ(at(wide, 100, 104), 1);
  EXPECT_EQ(at(wide, 100, 95), 0);
  EXPECT_EQ(at(wide, 121, 100), 0);
}

struct ArcCase {
  const char* name;
  raster::Arc arc;
  // Which of the four points right, up, left, down of the centre are drawn.
  bool right, up, left, down;
};

TEST(DrawingRaster, ArcsRunCounterClockwiseFromStartToEnd) {
  // Up is pi/2 at y 170, so angles grow counter-clockwise on screen, with y falling. Both ends of
  // an arc are drawn, and an end below its start wraps through angle 0, as in "through angle 0",
  // which draws right but not left.
  const ArcCase cases[] = {
      {"first quarter", {0.1, kPi / 2 - 0.1}, false, false, false, false},
      {"right to up", {0.0, kPi / 2}, true, true, false, false},
      {"up to down through left", {kPi / 2, 3 * kPi / 2}, false, true, true, true},
      {"through angle 0", {3 * kPi / 2, kPi / 2}, true, true, false, true},
      {"left to right through down", {kPi, 0.0}, true, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Page page = Page::sixteen_colour();
    raster::ellipse(page, 200, 200, 30, 30, 14, c.arc);
    EXPECT_EQ(at(page, 230, 200) == 14, c.right);
    EXPECT_EQ(at(page, 200, 170) == 14, c.up);
    EXPECT_EQ(at(page, 170, 200) == 14, c.left);
    EXPECT_EQ(at(page, 200, 230) == 14, c.down);
  }
  // Every drawn pixel of the first quarter lies up and right of the centre.
  Page page = Page::sixteen_colour();
  // Requiring more than 30 pixels keeps the loop below from passing on an arc that drew nearly
  // nothing.
  raster::ellipse(page, 200, 200, 30, 30, 14, {0.1, kPi / 2 - 0.1});
  const auto drawn = pixels_of(page, 14);
  EXPECT_GT(drawn.size(), 30u);
  for (auto [x, y] : drawn) {
    EXPECT_GT(x, 200);
    EXPECT_LT(y, 200);
  }
}

TEST(DrawingRaster, ArcEndsCanHaveLinesToTheCentre) {
  Page page = Page::sixteen_colour();
  // The third field draws the line from the centre to the start at pi/2 (column 200, rows 170 to
  // 200). The fourth, false here, leaves the end at pi without one; 185,200 lies midway along
  // where that line would run.
  raster::ellipse(page, 200, 200, 30, 30, 11, {kPi / 2, kPi, true, false});
  for (int y = 170; y <= 200; ++y) EXPECT_EQ(at(page, 200, y), 11) << y;
  EXPECT_EQ(at(page, 185, 200), 0);  // no line towards the end at pi

  Page both = Page::sixteen_colour();
  raster::ellipse(both, 200, 200, 30, 30, 11, {kPi / 2, kPi, true, true});
  for (int x = 170; x <= 200; ++x) EXPECT_EQ(at(both, x, 200), 11) << x;
}

TEST(DrawingRaster, HugeFiguresAreClippedQuickly) {
  // A circle whose top touches the middle of the page from a billion pixels
  // below it.
  Page page = Page::sixteen_colour();
  // Over the 320 pixels from the middle to the page's edge, a radius of 1e9 drops by about
  // 320²/(2·1e9), some 5e-5 of a pixel, so row 240 is painted across the whole width.
  raster::ellipse(page, 320, 240 + 1e9, 1e9, 1e9, 5);
  EXPECT_EQ(at(page, 320, 240), 5);
  EXPECT_EQ(at(page, 320, 239), 0);
  EXPECT_EQ(at(page, 0, 240), 5);  // flat over the page's width

  Page far = Page::sixteen_colour();
  // Every call here aims wholly off the page: the far ellipses, a seed at x 1e12, x -1, and column
  // 640, one past the last.
  raster::ellipse(far, -1e30, 1e30, 1e30, 5, 5);
  raster::ellipse(far, 1e17, 1e17, 3, 3, 5);
  raster::flood_fill(far, 1e12, 5, 5, 5);
  raster::set_pixel(far, -1, 0, 5);
  raster::set_pixel(far, 640, 479, 5);
  EXPECT_EQ(count_not_zero(far), 0);
}

TEST(DrawingRaster, FloodFillStopsAtItsBorder) {
  Page page = Page::sixteen_colour();
  // The outline covers x 10..20 and y 10..16, leaving an interior of x 11..19 and y 11..15.
  raster::box(page, 10, 10, 20, 16, 4);
  raster::line(page, 15, 11, 15, 15, 2);  // the fill's own colour inside: no obstacle
  raster::set_pixel(page, 12, 12, 9);     // other colours are filled over
  // The arguments after the seed are the fill colour (2), then the border colour (4).
  raster::flood_fill(page, 11, 11, 2, 4);
  const std::vector<std::string> expected = {
      ".............",  //
      ".44444444444.",  //
      ".42222222224.",  //
      ".42222222224.",  //
      ".42222222224.",  //
      ".42222222224.",  //
      ".42222222224.",  //
      ".44444444444.",  //
      ".............",
  };
  EXPECT_EQ(art(page, 9, 9, 21, 17), expected);
  // 11 columns by 7 rows is the whole box, so every pixel is border or fill, the 9 at 12,12
  // included.
  EXPECT_EQ(count_not_zero(page), 11 * 7);
}

TEST(DrawingRaster, FloodFillDoesNothingOnABorderPixel) {
  Page page = Page::sixteen_colour();
  raster::box(page, 10, 10, 20, 16, 4);
  // The whole index buffer is copied so that any change at all fails the test; the seed 10,13 lies
  // on the box's left edge.
  const auto before = page.index;
  raster::flood_fill(page, 10, 13, 7, 4);
  EXPECT_EQ(page.index, before);
}

TEST(DrawingRaster, FloodFillIsFourConnected) {
  // A diagonal line lets a 4-connected fill through nowhere.
  Page page = Page::sixteen_colour();
  // Row y of the triangle above the line holds x 0..99-y, which is 100-y pixels; over rows 0..99
  // that sums to 100·101/2 = 5050. The line's pixels touch only at corners, which a 4-connected
  // fill cannot pass. 60,60 lies beyond the line, since 60+60 > 100.
  raster::line(page, 0, 100, 100, 0, 8);
  raster::flood_fill(page, 0, 0, 3, 8);
  EXPECT_EQ(pixels_of(page, 3).size(), size_t(100 * 101 / 2));
  EXPECT_EQ(at(page, 60, 60), 0);
}

TEST(DrawingRaster, FloodFillCoversAWholeEmptyPage) {
  Page page = Page::sixteen_colour();
  // Border colour 15 is nowhere on the page, so nothing stops the fill.
  raster::flood_fill(page, 320, 240, 1, 15);
  EXPECT_EQ(pixels_of(page, 1).size(), size_t(640 * 480));
}

TEST(DrawingRaster, PicturePagesTakeDefaultPaletteColours) {
  // argb is row-major with width 64, so y*64+x indexes a pixel: 11*64+11 lies inside the filled
  // box, and 47*64+63 is the untouched last pixel.
  Page page = Page::picture(64, 48);
  raster::line(page, 0, 0, 63, 0, 4);
  raster::fill_box(page, 10, 10, 12, 12, 14);
  raster::ellipse(page, 30, 30, 5, 5, 9);
  raster::flood_fill(page, 30, 30, 9, 9);
  EXPECT_EQ(page.argb[0], 0xFFAA0000u);
  EXPECT_EQ(page.argb[63], 0xFFAA0000u);
  EXPECT_EQ(page.argb[11 * 64 + 11], 0xFFFFFF55u);
  EXPECT_EQ(page.argb[30 * 64 + 30], 0xFF5555FFu);
  EXPECT_EQ(page.argb[47 * 64 + 63], 0xFF000000u);
  // 25,30 is the circle's left edge, and 64,0 is one past the width, so it is false even for
  // colour 0.
  EXPECT_TRUE(raster::pixel_is(page, 25, 30, 9));
  EXPECT_FALSE(raster::pixel_is(page, 63, 47, 9));
  EXPECT_FALSE(raster::pixel_is(page, 64, 0, 0));  // off the page
}

TEST(DrawingRaster, EveryOperationMarksThePageChanged) {
  Page page = Page::sixteen_colour();
  uint64_t last = page.version;
  // The lambda says whether version grew since its last call and records the new value, so each
  // check looks only at the call before it.
  auto changed = [&] {
    const bool bumped = page.version > last;
    last = page.version;
    return bumped;
  };
  raster::set_pixel(page, 1, 1, 1);
  EXPECT_TRUE(changed());
  raster::line(page, 1, 1, 5, 5, 1);
  EXPECT_TRUE(changed());
  raster::box(page, 1, 1, 5, 5, 1);
  EXPECT_TRUE(changed());
  raster::fill_box(page, 1, 1, 5, 5, 1);
  EXPECT_TRUE(changed());
  raster::ellipse(page, 50, 50, 5, 5, 1);
  EXPECT_TRUE(changed());
  raster::flood_fill(page, 50, 50, 2, 1);
  EXPECT_TRUE(changed());
  EXPECT_TRUE(raster::path(page, "R3"));
  EXPECT_TRUE(changed());
  const Page picture = Page::picture(2, 2);
  raster::put_picture(page, picture, 0, 0);
  EXPECT_TRUE(changed());
}

// The command menu redraws its bars on every pass: drawing what is there
// already leaves the page as drawn; a pixel that changes marks it.
TEST(DrawingRaster, RedrawingTheSameLeavesThePageAsDrawn) {
  // Each kind of page is taken by value and drawn twice; drawn_version must stay put on the second
  // pass, since no pixel changes.
  for (Page page : {Page::sixteen_colour(), Page::picture(64, 48)}) {
    const Page picture = Page::picture(4, 4);
    auto draw = [&] {
      raster::fill_box(page, 10, 10, 40, 20, 12);
      raster::box(page, 5, 5, 50, 30, 15);
      raster::line(page, 0, 47, 63, 45, 9);
      raster::put_picture(page, picture, 2, 40);
    };
    draw();
    const uint64_t drawn = page.drawn_version;
    draw();
    EXPECT_EQ(page.drawn_version, drawn);
    // 20,15 lies inside the box filled with 12, so colour 3 really changes a pixel.
    raster::set_pixel(page, 20, 15, 3);
    EXPECT_GT(page.drawn_version, drawn);
  }
}

TEST(DrawingRaster, NearestPixelRoundsLikeTheGame) {
  // even rounds ties to even; away rounds ties away from zero. EXPECT_EQ counts -0.0 equal to 0.0.
  struct Case {
    double in;
    double even, away;
  };
  const Case cases[] = {
      {2.5, 2, 3},
      {3.5, 4, 4},
      {-2.5, -2, -3},
      {10.4999, 10, 10},
      {0.5, 0, 1},
      {-0.4, -0.0, -0.0},
      // Taken in single precision first: this double lies just above 2.5
      // but is 2.5 as a float.
      {2.50000001, 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(*raster::nearest_pixel(c.in), c.even);
    EXPECT_EQ(*raster::nearest_pixel_away(c.in), c.away);
  }
  // The result is empty for NaN, for values as far out as 1e300, and for minus infinity, so it
  // must be tested before it is dereferenced.
  EXPECT_FALSE(raster::nearest_pixel(NAN));
  EXPECT_FALSE(raster::nearest_pixel(1e300));
  EXPECT_FALSE(raster::nearest_pixel_away(-INFINITY));
}

}  // namespace
}  // namespace fleet
