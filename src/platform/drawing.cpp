// Drawing on the shown page: the game's colours and graphics cursor around
// the rasterising of raster.cpp.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/platform.hpp"
#include "platform/raster.hpp"

namespace fleet {
namespace {

constexpr double kTwoPi = 2.0 * 3.14159265358979323846;

bool is_palette_index(int colour) { return colour >= 0 && colour <= 15; }

// The graphics cursor is single precision, like every drawing position.
float single(double value) {
  if (std::isnan(value)) return std::nanf("");
  if (value > double(FLT_MAX)) return INFINITY;
  if (value < -double(FLT_MAX)) return -INFINITY;
  return static_cast<float>(value);
}

// The colour a drawing call uses: the foreground colour when none is given.
int colour_or_foreground(const Page& p, int colour) { return colour < 0 ? p.fg : colour; }

}  // namespace

void Platform::draw_line(double x1, double y1, double x2, double y2, int colour, LineKind kind) {
  Page& p = page();
  const int c = colour_or_foreground(p, colour);
  if (!is_palette_index(c)) {
    fail(error::kIllegalFunctionCall);
    return;
  }
  p.draw_colour = c;
  auto ax = raster::nearest_pixel(x1), ay = raster::nearest_pixel(y1);
  auto bx = raster::nearest_pixel(x2), by = raster::nearest_pixel(y2);
  if (ax && ay && bx && by) {
    switch (kind) {
      case LineKind::Line: raster::line(p, *ax, *ay, *bx, *by, c); break;
      case LineKind::Box: raster::box(p, *ax, *ay, *bx, *by, c); break;
      case LineKind::FilledBox: raster::fill_box(p, *ax, *ay, *bx, *by, c); break;
    }
    forget_text_drawn_over();
  }
  p.pen_x = single(x2);
  p.pen_y = single(y2);
}

void Platform::plot_point(double x, double y, int colour) {
  Page& p = page();
  const int c = colour_or_foreground(p, colour);
  if (!is_palette_index(c)) {
    fail(error::kIllegalFunctionCall);
    return;
  }
  p.draw_colour = c;
  auto px = raster::nearest_pixel(x), py = raster::nearest_pixel(y);
  if (px && py) {
    raster::set_pixel(p, *px, *py, c);
    forget_text_drawn_over();
  }
  p.pen_x = single(x);
  p.pen_y = single(y);
}

void Platform::draw_circle(double x, double y, double radius, int colour, std::optional<double> start,
                           std::optional<double> end, std::optional<double> aspect) {
  Page& p = page();
  const int c = colour_or_foreground(p, colour);
  const double r = single(radius);
  const double a = aspect ? double(single(*aspect)) : 1.0;
  const double s = start ? double(single(*start)) : 0.0;
  const double e = end ? double(single(*end)) : kTwoPi;
  // An angle of exactly 2pi in single precision lies a hair above the
  // double value; both mean the full turn.
  const double turn_limit = double(single(kTwoPi));
  auto angle_ok = [&](double v) { return std::fabs(v) <= turn_limit; };
  if (!is_palette_index(c) || !std::isfinite(r) || r < 0.0 || !std::isfinite(a) || a < 0.0 || !angle_ok(s) ||
      !angle_ok(e)) {
    fail(error::kIllegalFunctionCall);
    return;
  }
  p.draw_colour = c;
  auto cx = raster::nearest_pixel_away(x), cy = raster::nearest_pixel_away(y);
  if (cx && cy) {
    if (r == 0.0) {
      raster::set_pixel(p, *cx, *cy, c);
    } else {
      const double rx = a > 1.0 ? r / a : r;
      const double ry = a < 1.0 ? r * a : r;
      if (!start && !end) {
        raster::ellipse(p, *cx, *cy, rx, ry, c);
      } else {
        // A negative angle asks for a line from the centre to that end.
        raster::Arc arc{std::min(std::fabs(s), kTwoPi), std::min(std::fabs(e), kTwoPi), s < 0.0, e < 0.0};
        raster::ellipse(p, *cx, *cy, rx, ry, c, arc);
      }
    }
    forget_text_drawn_over();
  }
  p.pen_x = single(x);
  p.pen_y = single(y);
}

void Platform::flood_fill(double x, double y, int fill, int border) {
  Page& p = page();
  const int b = border < 0 ? fill : border;
  if (!is_palette_index(fill) || !is_palette_index(b)) {
    fail(error::kIllegalFunctionCall);
    return;
  }
  auto px = raster::nearest_pixel(x), py = raster::nearest_pixel(y);
  if (px && py) {
    raster::flood_fill(p, *px, *py, fill, b);
    forget_text_drawn_over();
  }
  p.pen_x = single(x);
  p.pen_y = single(y);
}

void Platform::draw_path(std::string_view commands) {
  const bool understood = raster::path(page(), commands);
  forget_text_drawn_over();  // what came before a command it did not know was drawn
  if (!understood) fail(error::kIllegalFunctionCall);
}

}  // namespace fleet
