// Drawing through the platform: default colours, the graphics cursor,
// rounding of positions, arcs, fills and turtle paths, and their errors.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "drawing_pixels.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/platform.hpp"
#include "test_support.hpp"

namespace fleet {
namespace {

using drawing_test::art;
using drawing_test::at;
using drawing_test::count_not_zero;
using drawing_test::pixels_of;

constexpr double kPi = 3.14159265358979323846;

// backend is declared before platform, so it is built first and exists when the platform takes it.
// pen_at sets the graphics cursor directly, without drawing.
struct Screen {
  HeadlessBackend backend;
  Platform platform{backend, testing::source_data_dir()};
  Page& page() { return platform.page(); }
  void pen_at(float x, float y) {
    page().pen_x = x;
    page().pen_y = y;
  }
};

// Gives each test a fresh screen, with p and page() as short names for its platform and current
// page.
class DrawingPlatform : public ::testing::Test {
 protected:
  Screen screen;
  Platform& p = screen.platform;
  Page& page() { return screen.page(); }
};

// A line without a colour uses the text colour fg and records it as draw_colour. The pen keeps the
// unrounded end point while the pixel 20.75 lands on 21. An explicit colour changes draw_colour
// only, never fg.
TEST_F(DrawingPlatform, LineTakesTheForegroundColourAndMovesThePen) {
  page().fg = 9;
  p.draw_line(10, 5, 20.75, 5.25);
  EXPECT_EQ(at(page(), 10, 5), 9);
  EXPECT_EQ(at(page(), 21, 5), 9);
  EXPECT_EQ(page().draw_colour, 9);
  EXPECT_EQ(page().pen_x, 20.75f);
  EXPECT_EQ(page().pen_y, 5.25f);

  p.draw_line(0, 0, 3, 0, 12);
  EXPECT_EQ(at(page(), 3, 0), 12);
  EXPECT_EQ(page().draw_colour, 12);
  EXPECT_EQ(page().fg, 9);
  EXPECT_TRUE(p.errors().empty());
}

TEST_F(DrawingPlatform, PositionsGoToTheNearestPixelTiesToEven) {
  p.draw_line(10.5, 5, 12.5, 5, 4);  // 10.5 -> 10, 12.5 -> 12
  EXPECT_EQ(art(page(), 9, 5, 13, 5), (std::vector<std::string>{".444."}));
  // The black box above a gauge whose top is at 90: rows 89 and 90.
  p.draw_line(171, 88, 175, 92, 7, LineKind::FilledBox);
  // A filled box takes its corners in either order. This one clears rows 89 and 90 of the earlier
  // 88 to 92 box, leaving 88, 91 and 92.
  p.draw_line(171, 90, 175, 89, 0, LineKind::FilledBox);
  EXPECT_EQ(art(page(), 171, 88, 171, 92), (std::vector<std::string>{"7", ".", ".", "7", "7"}));
}

// Points round halves to even, but circle centres round them away from zero: 10.5 gives 10 for a
// point and 11 for a centre, while 11.5 gives 12 for both.
TEST_F(DrawingPlatform, CircleCentresRoundTiesAwayFromZeroPointsToEven) {
  struct Case {
    double x, y;
    int point_x, point_y;    // plot_point
    int centre_x, centre_y;  // draw_circle of radius 0
  };
  const Case cases[] = {
      {10.5, 20.5, 10, 20, 11, 21},
      {11.5, 21.5, 12, 22, 12, 22},
      {30.4, 40.6, 30, 41, 30, 41},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    Screen s;
    s.platform.plot_point(c.x, c.y, 3);
    s.platform.draw_circle(c.x + 100, c.y, 0, 5);
    EXPECT_EQ(pixels_of(s.page(), 3), (std::set<std::pair<int, int>>{{c.point_x, c.point_y}}));
    EXPECT_EQ(pixels_of(s.page(), 5), (std::set<std::pair<int, int>>{{c.centre_x + 100, c.centre_y}}));
    // The pen keeps the circle's unrounded centre.
    EXPECT_EQ(s.page().pen_x, float(c.x + 100));
    EXPECT_EQ(s.page().pen_y, float(c.y));
    EXPECT_EQ(s.page().draw_colour, 5);
  }
}

// An aspect below 1 scales the vertical radius, so 0.5 makes it 10 of 20. An aspect above 1 scales
// the horizontal radius by its inverse, so 2.0 makes it 10. The other radius stays 20.
TEST_F(DrawingPlatform, AspectShortensOneRadius) {
  struct Case {
    std::optional<double> aspect;
    std::vector<std::pair<int, int>> on, off;
  };
  const Case cases[] = {
      {std::nullopt, {{120, 100}, {100, 80}, {80, 100}, {100, 120}}, {{100, 90}}},
      {0.5, {{120, 100}, {80, 100}, {100, 90}, {100, 110}}, {{100, 80}, {100, 89}}},
      {2.0, {{110, 100}, {90, 100}, {100, 80}, {100, 120}}, {{120, 100}, {111, 100}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.aspect.value_or(-1));
    Screen s;
    s.platform.draw_circle(100, 100, 20, 14, std::nullopt, std::nullopt, c.aspect);
    for (auto [x, y] : c.on) EXPECT_EQ(at(s.page(), x, y), 14) << x << "," << y;
    for (auto [x, y] : c.off) EXPECT_EQ(at(s.page(), x, y), 0) << x << "," << y;
  }
}

// The star of the system view: the right half of a tall ellipse, closed by
// two lines and filled without leaking onto the rest of the screen.
TEST_F(DrawingPlatform, HarvestStarIsAClosedRightHalfEllipse) {
  // Aspect 5 narrows the horizontal radius to 150 / 5 = 30, so the arc reaches x 198 and still
  // spans y 10 to 310. The angles run through zero, so only the right side is drawn. The pen ends
  // at the centre.
  p.draw_circle(168, 160, 150, 15, 4.7316667, 1.5772222, 5);
  const auto arc = pixels_of(page(), 15);
  int min_x = 640, max_x = 0, min_y = 480, max_y = 0;
  for (auto [x, y] : arc) {
    min_x = std::min(min_x, x);
    max_x = std::max(max_x, x);
    min_y = std::min(min_y, y);
    max_y = std::max(max_y, y);
  }
  EXPECT_GE(min_x, 168);
  EXPECT_EQ(max_x, 198);
  EXPECT_EQ(min_y, 10);
  EXPECT_EQ(max_y, 310);
  EXPECT_EQ(at(page(), 198, 160), 15);
  EXPECT_EQ(page().pen_x, 168.0f);

  // The straight edge at x 168 and a short stroke close the shape, so the fill, bounded by colour
  // 15, cannot leak out.
  p.draw_line(168, 10, 168, 310, 15);
  p.draw_line(168, 310, 170, 307, 15);
  p.flood_fill(175, 160, 6, 15);
  for (int x = 169; x < 198; ++x) EXPECT_EQ(at(page(), x, 160), 6) << x;
  const auto filled = pixels_of(page(), 6);
  for (auto [x, y] : filled) {
    ASSERT_GT(x, 168);
    ASSERT_LT(x, 198);
    ASSERT_GT(y, 10);
    ASSERT_LT(y, 310);
  }
  EXPECT_GT(filled.size(), 6500u);  // about half of pi * 30 * 150
  EXPECT_LT(filled.size(), 7100u);
  EXPECT_EQ(page().pen_x, 175.0f);
  EXPECT_EQ(page().pen_y, 160.0f);
}

// A negative start or end also joins that end of the arc to the centre, and the arc itself follows
// the absolute angle. With y growing downward, a quarter turn ends at the top (100,80) and a half
// turn at the left (80,100).
TEST_F(DrawingPlatform, NegativeAngleAddsALineFromTheCentre) {
  struct Case {
    const char* name;
    double start, end;
    bool line_up, line_left;
  };
  const Case cases[] = {
      {"plain arc", kPi / 2, kPi, false, false},
      {"negative start", -kPi / 2, kPi, true, false},
      {"negative end", kPi / 2, -kPi, false, true},
      {"both negative", -kPi / 2, -kPi, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    s.platform.draw_circle(100, 100, 20, 11, c.start, c.end);
    EXPECT_EQ(at(s.page(), 100, 80), 11);  // the arc's ends
    EXPECT_EQ(at(s.page(), 80, 100), 11);
    EXPECT_EQ(at(s.page(), 100, 90) == 11, c.line_up);
    EXPECT_EQ(at(s.page(), 90, 100) == 11, c.line_left);
    EXPECT_EQ(at(s.page(), 120, 100), 0);  // outside the arc
    EXPECT_TRUE(s.platform.errors().empty());
  }
}

// With no border colour given, the fill stops at its own colour, so filling inside a radius-5 ring
// of colour 4 gives 97 pixels of 4.
TEST_F(DrawingPlatform, FloodFillBorderDefaultsToTheFillColour) {
  p.draw_circle(335, 185, 5, 4);
  p.flood_fill(332, 185, 4);
  EXPECT_EQ(at(page(), 335, 185), 4);
  EXPECT_EQ(at(page(), 341, 185), 0);
  EXPECT_EQ(pixels_of(page(), 4).size(), 97u);  // the ring of radius 5 and its inside
  EXPECT_EQ(page().pen_x, 332.0f);
  // Starting on the border colour does nothing but move the pen.
  p.flood_fill(340, 185, 2, 4);
  EXPECT_EQ(pixels_of(page(), 2).size(), 0u);
  EXPECT_EQ(page().pen_x, 340.0f);
}

// Colours must be 0 to 15, radius and aspect non-negative, and angles within one turn either way;
// 7.0 and -6.5 lie past 2π, about 6.283. Each breach records one illegal-call error and leaves the
// page, pen x 320 and draw colour 15 as a fresh screen has them.
TEST_F(DrawingPlatform, BadArgumentsAreIllegalCallsThatDrawNothing) {
  struct Case {
    const char* name;
    void (*call)(Platform&);
  };
  const Case cases[] = {
      {"line colour 16", [](Platform& q) { q.draw_line(1, 1, 9, 9, 16); }},
      {"point colour 99", [](Platform& q) { q.plot_point(1, 1, 99); }},
      {"circle colour 16", [](Platform& q) { q.draw_circle(50, 50, 5, 16); }},
      {"negative radius", [](Platform& q) { q.draw_circle(50, 50, -5, 3); }},
      {"start beyond a turn", [](Platform& q) { q.draw_circle(50, 50, 5, 3, 7.0, 1.0); }},
      {"end beyond a turn", [](Platform& q) { q.draw_circle(50, 50, 5, 3, 1.0, -6.5); }},
      {"negative aspect", [](Platform& q) { q.draw_circle(50, 50, 5, 3, std::nullopt, std::nullopt, -1.0); }},
      {"fill colour 16", [](Platform& q) { q.flood_fill(50, 50, 16, 3); }},
      {"border colour 16", [](Platform& q) { q.flood_fill(50, 50, 3, 16); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    c.call(s.platform);
    ASSERT_EQ(s.platform.errors().size(), 1u);
    EXPECT_EQ(s.platform.errors()[0].code, error::kIllegalFunctionCall);
    EXPECT_EQ(count_not_zero(s.page()), 0);
    EXPECT_EQ(s.page().pen_x, 320.0f);
    EXPECT_EQ(s.page().draw_colour, 15);
  }
  // A full turn in single precision is still a full turn.
  Screen s;
  // float(2π) is about 6.2831855, a little over the double 2π, yet it is accepted.
  s.platform.draw_circle(50, 50, 5, 3, 0.0, double(float(2 * kPi)));
  EXPECT_TRUE(s.platform.errors().empty());
  EXPECT_EQ(at(s.page(), 55, 50), 3);
}

// On a picture page the same calls write ARGB values converted from palette indices, and a path's
// C command still sets draw_colour.
TEST_F(DrawingPlatform, DrawingOnAPicturePage) {
  p.set_screen_mode(p.create_image(640, 480));
  p.draw_line(0, 0, 639, 0, 4);
  p.plot_point(5, 5, 14);
  p.draw_path("C9");
  EXPECT_EQ(page().argb[0], 0xFFAA0000u);
  EXPECT_EQ(page().argb[639], 0xFFAA0000u);
  EXPECT_EQ(page().argb[5 * 640 + 5], 0xFFFFFF55u);
  EXPECT_EQ(page().draw_colour, 9);
}

// ---- turtle paths ----

struct PathCase {
  // end_x and end_y are the exact pen afterwards; on lists pixels that must be colour 15, and off
  // lists pixels that must stay 0.
  const char* commands;
  float end_x, end_y;
  std::vector<std::pair<int, int>> on, off;
};

// Letters are case-blind, and a missing count means 1. A negative count reverses a move, and
// blanks, tabs and semicolons may separate parts. TA turns later moves counter-clockwise on
// screen, so after TA90 U goes left. S counts in quarters: S8 doubles a step and S2 halves it,
// leaving the pen at 101.5 after R3. B moves without drawing, and an empty text plots nothing.
TEST(DrawingPath, MovesFromTheGraphicsCursor) {
  const PathCase cases[] = {
      {"R5", 105, 100, {{101, 100}, {105, 100}}, {{106, 100}}},
      {"r-2", 98, 100, {{98, 100}, {99, 100}}, {{101, 100}}},
      {"u 3", 100, 97, {{100, 97}}, {{100, 96}}},
      {"L", 99, 100, {{99, 100}}, {{98, 100}}},
      {"E2", 102, 98, {{101, 99}, {102, 98}}, {{101, 100}}},
      {"F1G1H1", 99, 101, {{101, 101}, {100, 102}, {99, 101}}, {}},
      {"TA90 U5", 95, 100, {{95, 100}, {97, 100}}, {{100, 95}, {100, 99}}},
      {"TA180 R3", 97, 100, {{97, 100}}, {{103, 100}}},
      {"ta270 u4", 104, 100, {{104, 100}}, {{100, 96}}},
      {"TA-90 U2", 102, 100, {{102, 100}}, {{98, 100}}},
      {"S8 R2", 104, 100, {{102, 100}, {104, 100}}, {{105, 100}}},
      {"S2 R3", 101.5f, 100, {{102, 100}}, {{103, 100}}},
      {"BR5 D2", 105, 102, {{105, 101}, {105, 102}}, {{102, 100}, {104, 100}}},
      {"b r5", 105, 100, {}, {{103, 100}, {105, 100}}},
      {"R2;D2", 102, 102, {{102, 101}, {102, 102}}, {}},
      {"\tR1 ;; D1", 101, 101, {{101, 101}}, {}},
      {"", 100, 100, {}, {{100, 100}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commands);
    Screen s;
    s.pen_at(100, 100);
    s.platform.draw_path(c.commands);
    EXPECT_TRUE(s.platform.errors().empty());
    EXPECT_EQ(s.page().pen_x, c.end_x);
    EXPECT_EQ(s.page().pen_y, c.end_y);
    for (auto [x, y] : c.on) EXPECT_EQ(at(s.page(), x, y), 15) << x << "," << y;
    for (auto [x, y] : c.off) EXPECT_EQ(at(s.page(), x, y), 0) << x << "," << y;
  }
}

// Angle, scale and draw colour stay on the page between calls. S8 gives path_scale 2.0 and S9
// gives 2.25, so one unit is n / 4 pixels.
TEST(DrawingPath, AngleScaleAndColourPersistBetweenTexts) {
  Screen s;
  s.pen_at(100, 100);
  s.platform.draw_path("TA90 S8 C4");
  s.platform.draw_path("U1");
  EXPECT_EQ(s.page().pen_x, 98.0f);  // left, two pixels
  EXPECT_EQ(at(s.page(), 98, 100), 4);
  EXPECT_EQ(s.page().path_angle, 90.0);
  EXPECT_EQ(s.page().path_scale, 2.0);
  s.platform.draw_path("TA0 S4");
  s.platform.draw_path("U1");
  EXPECT_EQ(s.page().pen_x, 98.0f);
  EXPECT_EQ(s.page().pen_y, 99.0f);
  EXPECT_EQ(at(s.page(), 98, 99), 4);
  // A rotated text as the battle picture builds it: the angle's leading
  // blank comes between "TA" and the number.
  s.platform.draw_path("TA 123S9 c11 r1");
  EXPECT_EQ(s.page().path_angle, 123.0);
  EXPECT_EQ(s.page().path_scale, 2.25);
  EXPECT_EQ(s.page().draw_colour, 11);
  EXPECT_TRUE(s.platform.errors().empty());
}

// C changes draw_colour for the path only; fg keeps its value.
TEST(DrawingPath, ColourCommandLeavesTheTextColour) {
  Screen s;
  s.pen_at(100, 100);
  s.page().fg = 14;
  s.platform.draw_path("C4 R3");
  EXPECT_EQ(at(s.page(), 103, 100), 4);
  EXPECT_EQ(s.page().draw_colour, 4);
  EXPECT_EQ(s.page().fg, 14);
  s.platform.plot_point(50, 50);  // the default colour is still the text colour
  EXPECT_EQ(at(s.page(), 50, 50), 14);
}

// The plotted point puts the pen at (15,380). In the picture, F is colour 15 and B is colour 11,
// and the twelve lit pixels are the whole icon.
TEST(DrawingPath, CruiserIcon) {
  Screen s;
  s.platform.plot_point(15, 380);
  s.platform.draw_path("c11 r1 c15 h1 g1 f1 d1 l1 c15 d2 br2 c15 u2");
  const std::vector<std::string> icon = {
      ".....",  // 378
      "..F..",  // 379
      ".FBF.",  // 380
      "..F..",  // 381
      ".FFF.",  // 382
      ".F.F.",  // 383
      ".F.F.",  // 384
      ".....",  // 385
  };
  EXPECT_EQ(art(s.page(), 13, 378, 17, 385), icon);
  EXPECT_EQ(count_not_zero(s.page()), 12);
  EXPECT_EQ(s.page().pen_x, 16.0f);
  EXPECT_EQ(s.page().pen_y, 382.0f);
}

// S40 makes each unit 10 pixels, so e2 reaches (320,160), and the closing br3 carries the pen 30
// pixels right without drawing.
TEST(DrawingPath, EnemyOutlineClosesOnItsStart) {
  Screen s;
  s.platform.plot_point(300, 180, 5);
  s.platform.draw_path("s40 C8 e2 r3 f2 d1 g2 d2 f1 d1 g2 l h2 u e1 u2 h2 u br3");
  EXPECT_TRUE(s.platform.errors().empty());
  EXPECT_EQ(s.page().pen_x, 330.0f);
  EXPECT_EQ(s.page().pen_y, 180.0f);
  EXPECT_EQ(at(s.page(), 300, 180), 8);  // the start, drawn over by the last stroke
  EXPECT_EQ(at(s.page(), 320, 160), 8);  // after "e2"
  EXPECT_EQ(at(s.page(), 340, 270), 8);  // the lowest point, after "g2"
  EXPECT_EQ(at(s.page(), 330, 180), 0);  // the final move draws nothing
  // Closed: a fill from inside stays inside.
  s.platform.flood_fill(310, 180, 3, 8);
  EXPECT_EQ(at(s.page(), 330, 180), 3);
  EXPECT_EQ(at(s.page(), 299, 180), 0);
  EXPECT_EQ(at(s.page(), 0, 0), 0);
  EXPECT_GT(pixels_of(s.page(), 3).size(), 4000u);  // the outline encloses 4800 square pixels
  EXPECT_LT(pixels_of(s.page(), 3).size(), 4800u);
}

// Drawing past x 639 is clipped, but the pen keeps its full position. A number too large records
// one error per text, after the commands before it have run. A pen far off the page draws nothing,
// so only the five pixels 635 to 639 on row 10 remain.
TEST(DrawingPath, PathsAreClippedAtTheEdge) {
  Screen s;
  s.pen_at(635, 10);
  s.platform.draw_path("R20 D5 S40000");  // the last scale does not fit in 16 bits
  EXPECT_EQ(at(s.page(), 639, 10), 15);
  EXPECT_EQ(s.page().pen_x, 655.0f);
  EXPECT_EQ(s.page().pen_y, 15.0f);
  ASSERT_EQ(s.platform.errors().size(), 1u);
  s.platform.draw_path("S4 BL1000000 R5");
  EXPECT_EQ(s.platform.errors().size(), 2u);  // 1000000 does not fit either
  s.pen_at(-1e6f, 3e7f);
  s.platform.draw_path("S255 E32767");  // far off the page: nothing, quickly
  EXPECT_EQ(count_not_zero(s.page()), 5);
}

// Unknown letters, missing or out-of-range numbers, fractions and the M, N and P commands each
// record one illegal-call error and end the text. Commands before the bad one still run, so "R5 Q
// R5" stops at 105.
TEST(DrawingPath, BadCommandsStopTheRestOfTheText) {
  struct Case {
    const char* commands;
    float end_x;  // the pen where the text stopped
  };
  const Case cases[] = {
      {"X5", 100},     {"R5 Q R5", 105}, {"C", 100},      {"C16 R5", 100}, {"C-1", 100},     {"S", 100},
      {"S R1", 100},   {"T5", 100},      {"TA", 100},     {"T A5", 100},   {"R+", 100},      {"R- 5", 100},
      {"U99999", 100}, {"R2.5", 102},    {"M10,10", 100}, {"N R5", 100},   {"R2 P1,2", 102},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commands);
    Screen s;
    s.pen_at(100, 100);
    s.platform.draw_path(c.commands);
    ASSERT_EQ(s.platform.errors().size(), 1u);
    EXPECT_EQ(s.platform.errors()[0].code, error::kIllegalFunctionCall);
    EXPECT_EQ(s.page().pen_x, c.end_x);
    // Nothing is drawn past the point where the text stopped.
    EXPECT_EQ(at(s.page(), int(c.end_x) + 1, 100), 0);
  }
}

}  // namespace
}  // namespace fleet
