// Software rasterising on a page: pixels, lines, boxes, ellipse arcs, flood
// fill, turtle paths and picture copies. Free functions, so they can be
// tested on a bare page; the Platform members resolve default colours,
// report errors and move the graphics cursor around them.
//
// Positions are pixel positions: whole numbers of any size (the caller has
// already taken them to the nearest pixel). Everything outside the page is
// clipped, and no operation's work grows with how far outside the page its
// figures lie. Colours are palette indices 0..15; on a picture page an index
// is written as its default-palette colour, opaque. Every operation bumps
// the page's version, and every pixel it changes marks its text cell in
// the page's `drawn_over`.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/page.hpp"

namespace fleet::raster {

// A single-precision drawing position taken to the nearest pixel, ties to
// even; nullopt when it is not a finite number.
std::optional<double> nearest_pixel(double position);
// The same with ties away from zero (a circle's centre).
std::optional<double> nearest_pixel_away(double position);

// The 32-bit pixel a palette index becomes on a picture page.
uint32_t picture_colour(int colour);
// The default-palette index closest to 0x00RRGGBB (for pictures copied onto
// the 16-colour page).
int nearest_palette_index(uint32_t rgb);

// Whether the pixel has the colour `colour` (by index on the 16-colour page,
// by its red, green and blue on a picture page). False outside the page.
bool pixel_is(const Page& page, double x, double y, int colour);

void set_pixel(Page& page, double x, double y, int colour);
void line(Page& page, double x1, double y1, double x2, double y2, int colour);
// Corners in either order.
void box(Page& page, double x1, double y1, double x2, double y2, int colour);
void fill_box(Page& page, double x1, double y1, double x2, double y2, int colour);

// The ellipse with radii rx (across) and ry (down) around (cx, cy), or the
// part of it from angle `start` counter-clockwise to `end` (radians, 0..2pi,
// 0 pointing right and pi/2 up; through 0 when start is the larger). An
// angle is measured on the ellipse as if it were scaled back to a circle, so
// a quarter of the angles is always a quarter of the outline. Radii 0 give
// the centre pixel. `line_to_start` / `line_to_end` add a line from the
// centre to that end of the arc.
struct Arc {
  double start = 0.0;
  double end = 0.0;
  bool line_to_start = false;
  bool line_to_end = false;
};
void ellipse(Page& page, double cx, double cy, double rx, double ry, int colour, const Arc& arc);
void ellipse(Page& page, double cx, double cy, double rx, double ry, int colour);

// Fills every pixel reachable from (x, y) through horizontal and vertical
// neighbours without crossing the colour `border`; nothing when (x, y) has
// that colour or lies outside the page.
void flood_fill(Page& page, double x, double y, int fill, int border);

// Runs a turtle-graphics command text from the page's graphics cursor in its
// drawing colour, angle and scale, and leaves all four changed on the page.
// Returns false at the first command it does not know or a malformed
// number; everything before it has taken effect and nothing after it does.
bool path(Page& page, std::string_view commands);

// Copies the whole of `picture` with its top-left pixel at (x, y).
void put_picture(Page& page, const Page& picture, double x, double y);

}  // namespace fleet::raster
