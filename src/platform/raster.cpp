#include "platform/raster.hpp"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

namespace fleet::raster {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kAngleSlack = 1e-6;

// Beyond this distance from the page a line is first cut down to the page,
// so the integer stepping below can never overflow.
constexpr double kFar = 268435456.0;  // 2^28

std::optional<float> as_single(double position) {
  if (!std::isfinite(position) || std::fabs(position) > double(FLT_MAX)) return std::nullopt;
  return static_cast<float>(position);
}

bool all_finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

bool inside(const Page& page, double x, double y) {
  return x >= 0.0 && y >= 0.0 && x < double(page.width) && y < double(page.height);
}

// Only a pixel that takes a new value marks the page drawn anew, so a
// screen that redraws its bars and boxes the same on every pass leaves it
// unchanged (and leaves the text under it alone).
template <typename Pixel>
void store(Page& page, int x, int y, Pixel& pixel, Pixel value) {
  if (pixel == value) return;
  pixel = value;
  ++page.drawn_version;
  page.mark_drawn_over(x, y);
}

// (x, y) must lie on the page. Called for every pixel of a box or a fill,
// so it is kept inline.
[[gnu::always_inline]] inline void write(Page& page, int x, int y, int colour) {
  const size_t at = size_t(y) * size_t(page.width) + size_t(x);
  if (page.truecolour)
    store(page, x, y, page.argb[at], picture_colour(colour));
  else
    store(page, x, y, page.index[at], uint8_t(colour));
}

bool has_colour(const Page& page, int x, int y, int colour) {
  const size_t at = size_t(y) * size_t(page.width) + size_t(x);
  if (page.truecolour) return (page.argb[at] & 0xFFFFFFu) == kDefaultPalette[size_t(colour) & 15];
  return page.index[at] == colour;
}

void plot(Page& page, double x, double y, int colour) {
  if (inside(page, x, y)) write(page, int(x), int(y), colour);
}

// Cuts the segment down to the rectangle (Liang-Barsky); false when nothing
// of it lies inside.
bool clip_segment(double& x1, double& y1, double& x2, double& y2, double xmin, double ymin, double xmax,
                  double ymax) {
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  double t0 = 0.0;
  double t1 = 1.0;
  const std::pair<double, double> edges[] = {
      {-dx, x1 - xmin}, {dx, xmax - x1}, {-dy, y1 - ymin}, {dy, ymax - y1}};
  for (auto [p, q] : edges) {
    if (p == 0.0) {
      if (q < 0.0) return false;
      continue;
    }
    const double t = q / p;
    if (p < 0.0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  const double sx = x1;
  const double sy = y1;
  x1 = sx + t0 * dx;
  y1 = sy + t0 * dy;
  x2 = sx + t1 * dx;
  y2 = sy + t1 * dy;
  return true;
}

// The steps i in 0..n whose position from + step * i lies in 0..size-1.
std::pair<int64_t, int64_t> visible_steps(int64_t from, int64_t step, int64_t n, int64_t size) {
  int64_t lo = step > 0 ? -from : from - (size - 1);
  int64_t hi = step > 0 ? size - 1 - from : from;
  return {std::max<int64_t>(lo, 0), std::min<int64_t>(hi, n)};
}

}  // namespace

std::optional<double> nearest_pixel(double position) {
  auto single = as_single(position);
  if (!single) return std::nullopt;
  return std::nearbyint(double(*single));  // the default rounding mode: ties to even
}

std::optional<double> nearest_pixel_away(double position) {
  auto single = as_single(position);
  if (!single) return std::nullopt;
  return std::round(double(*single));
}

uint32_t picture_colour(int colour) { return 0xFF000000u | kDefaultPalette[size_t(colour) & 15]; }

int nearest_palette_index(uint32_t rgb) {
  int best = 0;
  long best_distance = -1;
  for (int i = 0; i < 16; ++i) {
    const uint32_t p = kDefaultPalette[size_t(i)];
    const long dr = long((rgb >> 16) & 0xFF) - long((p >> 16) & 0xFF);
    const long dg = long((rgb >> 8) & 0xFF) - long((p >> 8) & 0xFF);
    const long db = long(rgb & 0xFF) - long(p & 0xFF);
    const long distance = dr * dr + dg * dg + db * db;
    if (best_distance < 0 || distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

bool pixel_is(const Page& page, double x, double y, int colour) {
  return inside(page, x, y) && has_colour(page, int(x), int(y), colour);
}

void set_pixel(Page& page, double x, double y, int colour) {
  ++page.version;
  plot(page, x, y, colour);
}

void line(Page& page, double x1, double y1, double x2, double y2, int colour) {
  ++page.version;
  if (!all_finite({x1, y1, x2, y2})) return;
  const double far = kFar;
  if (std::fabs(x1) > far || std::fabs(y1) > far || std::fabs(x2) > far || std::fabs(y2) > far) {
    if (!clip_segment(x1, y1, x2, y2, -1.0, -1.0, double(page.width), double(page.height))) return;
    x1 = std::nearbyint(x1);
    y1 = std::nearbyint(y1);
    x2 = std::nearbyint(x2);
    y2 = std::nearbyint(y2);
  }
  const auto ix1 = int64_t(x1), iy1 = int64_t(y1), ix2 = int64_t(x2), iy2 = int64_t(y2);
  const int64_t ax = std::llabs(ix2 - ix1), ay = std::llabs(iy2 - iy1);
  const int64_t sx = ix2 >= ix1 ? 1 : -1, sy = iy2 >= iy1 ? 1 : -1;
  // Each step along the longer axis takes the nearest pixel across it (a
  // half rounds away from the start). Only the steps on the page are walked.
  if (ax >= ay) {
    if (ax == 0) {
      plot(page, x1, y1, colour);
      return;
    }
    auto [lo, hi] = visible_steps(ix1, sx, ax, page.width);
    for (int64_t i = lo; i <= hi; ++i) {
      const int64_t y = iy1 + sy * ((2 * i * ay + ax) / (2 * ax));
      plot(page, double(ix1 + sx * i), double(y), colour);
    }
  } else {
    auto [lo, hi] = visible_steps(iy1, sy, ay, page.height);
    for (int64_t i = lo; i <= hi; ++i) {
      const int64_t x = ix1 + sx * ((2 * i * ax + ay) / (2 * ay));
      plot(page, double(x), double(iy1 + sy * i), colour);
    }
  }
}

void fill_box(Page& page, double x1, double y1, double x2, double y2, int colour) {
  ++page.version;
  if (!all_finite({x1, y1, x2, y2})) return;
  const double left = std::max(std::min(x1, x2), 0.0);
  const double right = std::min(std::max(x1, x2), double(page.width - 1));
  const double top = std::max(std::min(y1, y2), 0.0);
  const double bottom = std::min(std::max(y1, y2), double(page.height - 1));
  if (left > right || top > bottom) return;
  if (page.truecolour) {
    for (int y = int(top); y <= int(bottom); ++y)
      for (int x = int(left); x <= int(right); ++x) write(page, x, y, colour);
    return;
  }
  // Menus and panels fill their boxes again on every pass: a row is
  // compared and written a text cell's eight pixels at a time, and the page
  // marked drawn anew once for each such run that changed.
  const auto value = uint8_t(colour);
  for (int y = int(top); y <= int(bottom); ++y) {
    uint8_t* line = page.index.data() + size_t(y) * size_t(page.width);
    for (int x = int(left); x <= int(right);) {
      const int first = x, last = std::min(int(right), x | 7);
      bool changed = false;
      for (; x <= last; ++x) {
        changed |= line[x] != value;
        line[x] = value;
      }
      if (changed) {
        ++page.drawn_version;
        page.mark_drawn_over(first, y);
      }
    }
  }
}

void box(Page& page, double x1, double y1, double x2, double y2, int colour) {
  const double left = std::min(x1, x2), right = std::max(x1, x2);
  const double top = std::min(y1, y2), bottom = std::max(y1, y2);
  fill_box(page, left, top, right, top, colour);
  fill_box(page, left, bottom, right, bottom, colour);
  fill_box(page, left, top, left, bottom, colour);
  fill_box(page, right, top, right, bottom, colour);
}

void ellipse(Page& page, double cx, double cy, double rx, double ry, int colour) {
  ellipse(page, cx, cy, rx, ry, colour, Arc{0.0, kTwoPi, false, false});
}

void ellipse(Page& page, double cx, double cy, double rx, double ry, int colour, const Arc& arc) {
  ++page.version;
  if (!all_finite({cx, cy, rx, ry})) return;
  const bool whole = arc.start <= 0.0 && arc.end >= kTwoPi;
  auto on_arc = [&](double dx, double dy) {
    if (whole) return true;
    // Scaled back to a circle; dy grows downwards, angles count upwards.
    double a = rx > 0.0 && ry > 0.0 ? std::atan2(-dy * rx, dx * ry) : std::atan2(-dy, dx);
    if (a < 0.0) a += kTwoPi;
    // Angles arrive in single precision (pi/2 as a float lies a hair above
    // pi/2), so the ends get a little slack.
    const double lo = arc.start - kAngleSlack, hi = arc.end + kAngleSlack;
    if (arc.start <= arc.end) return a >= lo && a <= hi;
    return a >= lo || a <= hi;
  };
  auto plot4 = [&](double dx, double dy) {
    for (double ex : {dx, -dx})
      for (double ey : {dy, -dy})
        if (on_arc(ex, ey)) plot(page, cx + ex, cy + ey, colour);
  };
  // Sampled once per column and once per row, so the outline has no gaps
  // where it runs steep or flat. Only the columns and rows that can reach
  // the page are walked, whatever the radius.
  auto walk = [&](double centre, double size, double radius, auto&& at) {
    const double hi = std::floor(radius);
    const std::pair<double, double> ranges[] = {{-centre, size - 1.0 - centre},
                                                {centre - (size - 1.0), centre}};
    for (auto [lo, top] : ranges) {
      lo = std::max(lo, 0.0);
      top = std::min(top, hi);
      // Counted, so a far-off centre whose figures are too large to step by
      // one still ends.
      for (double k = 0.0; k <= top - lo && k < size; k += 1.0) at(lo + k);
    }
  };
  walk(cx, double(page.width), rx, [&](double dx) {
    const double t = rx > 0.0 ? dx / rx : 0.0;
    plot4(dx, std::nearbyint(ry * std::sqrt(std::max(0.0, 1.0 - t * t))));
  });
  walk(cy, double(page.height), ry, [&](double dy) {
    const double t = ry > 0.0 ? dy / ry : 0.0;
    plot4(std::nearbyint(rx * std::sqrt(std::max(0.0, 1.0 - t * t))), dy);
  });
  auto radius_line = [&](double angle) {
    const double ex = std::nearbyint(cx + rx * std::cos(angle));
    const double ey = std::nearbyint(cy - ry * std::sin(angle));
    line(page, cx, cy, ex, ey, colour);
  };
  if (arc.line_to_start) radius_line(arc.start);
  if (arc.line_to_end) radius_line(arc.end);
}

void flood_fill(Page& page, double x, double y, int fill, int border) {
  ++page.version;
  if (!inside(page, x, y) || has_colour(page, int(x), int(y), border)) return;
  const int width = page.width;
  const int height = page.height;
  // Pixels already taken, so a fill colour that differs from the border
  // does not stop the fill (and nothing is visited twice).
  std::vector<uint8_t> taken(size_t(width) * size_t(height), 0);
  auto blocked = [&](int px, int py) {
    return taken[size_t(py) * size_t(width) + size_t(px)] != 0 || has_colour(page, px, py, border);
  };
  std::vector<std::pair<int, int>> seeds{{int(x), int(y)}};
  while (!seeds.empty()) {
    auto [sx, sy] = seeds.back();
    seeds.pop_back();
    if (blocked(sx, sy)) continue;
    int left = sx;
    while (left > 0 && !blocked(left - 1, sy)) --left;
    int right = sx;
    while (right < width - 1 && !blocked(right + 1, sy)) ++right;
    for (int px = left; px <= right; ++px) {
      taken[size_t(sy) * size_t(width) + size_t(px)] = 1;
      write(page, px, sy, fill);
    }
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= height) continue;
      bool in_run = false;
      for (int px = left; px <= right; ++px) {
        const bool open = !blocked(px, ny);
        if (open && !in_run) seeds.emplace_back(px, ny);
        in_run = open;
      }
    }
  }
}

namespace {

// Reads a command text one character at a time.
struct PathReader {
  std::string_view text;
  size_t at = 0;

  bool done() const { return at >= text.size(); }
  char peek() const { return done() ? '\0' : text[at]; }
  void skip(std::string_view chars) {
    while (!done() && chars.find(text[at]) != std::string_view::npos) ++at;
  }

  // A number after a command, perhaps after blanks: nullopt when none
  // follows; `malformed` when a sign has no digits or it does not fit in
  // 16 bits.
  std::optional<long> number(bool& malformed) {
    skip(" \t");
    size_t start = at;
    bool negative = false;
    if (peek() == '+' || peek() == '-') {
      negative = peek() == '-';
      ++at;
    }
    if (!std::isdigit(static_cast<unsigned char>(peek()))) {
      if (at != start) malformed = true;
      return std::nullopt;
    }
    long value = 0;
    while (std::isdigit(static_cast<unsigned char>(peek()))) {
      value = value * 10 + (text[at] - '0');
      ++at;
      if (value > 32768) {
        malformed = true;
        return std::nullopt;
      }
    }
    if (negative) value = -value;
    if (value > 32767) {
      malformed = true;
      return std::nullopt;
    }
    return value;
  }
};

struct Step {
  char letter;
  int dx;
  int dy;  // screen rows, down
};
constexpr Step kSteps[] = {{'U', 0, -1}, {'D', 0, 1}, {'L', -1, 0}, {'R', 1, 0},
                           {'E', 1, -1}, {'F', 1, 1}, {'G', -1, 1}, {'H', -1, -1}};

// cos and sin of an angle in degrees, exact at the quarter turns so that
// "TA90" gives whole-pixel moves.
std::pair<double, double> turn(double degrees) {
  double a = std::fmod(degrees, 360.0);
  if (a < 0.0) a += 360.0;
  if (a == 0.0) return {1.0, 0.0};
  if (a == 90.0) return {0.0, 1.0};
  if (a == 180.0) return {-1.0, 0.0};
  if (a == 270.0) return {0.0, -1.0};
  const double r = a * kPi / 180.0;
  return {std::cos(r), std::sin(r)};
}

}  // namespace

bool path(Page& page, std::string_view commands) {
  ++page.version;
  PathReader in{commands};
  bool blank_move = false;
  while (true) {
    in.skip(" \t;");
    if (in.done()) return true;
    const char letter = char(std::toupper(static_cast<unsigned char>(in.text[in.at])));
    ++in.at;
    bool malformed = false;
    if (letter == 'B') {
      blank_move = true;
      continue;
    }
    if (letter == 'T') {
      if (std::toupper(static_cast<unsigned char>(in.peek())) != 'A') return false;
      ++in.at;
      auto n = in.number(malformed);
      if (!n) return false;
      page.path_angle = double(*n);
      continue;
    }
    if (letter == 'C' || letter == 'S') {
      auto n = in.number(malformed);
      if (!n) return false;
      if (letter == 'C') {
        if (*n < 0 || *n > 15) return false;
        page.draw_colour = int(*n);
      } else {
        page.path_scale = double(*n) / 4.0;
      }
      continue;
    }
    const Step* step = nullptr;
    for (const Step& s : kSteps)
      if (s.letter == letter) step = &s;
    if (!step) return false;
    auto n = in.number(malformed);
    if (malformed) return false;
    const double units = double(n.value_or(1)) * page.path_scale;
    const double ux = step->dx * units, uy = step->dy * units;
    // Counter-clockwise on the screen, whose rows grow downwards.
    auto [c, s] = turn(page.path_angle);
    const double mx = ux * c + uy * s;
    const double my = -ux * s + uy * c;
    const auto to_x = as_single(double(page.pen_x) + mx);
    const auto to_y = as_single(double(page.pen_y) + my);
    const float nx = to_x.value_or(std::nanf(""));
    const float ny = to_y.value_or(std::nanf(""));
    if (!blank_move) {
      auto ax = nearest_pixel(page.pen_x), ay = nearest_pixel(page.pen_y);
      auto bx = nearest_pixel(nx), by = nearest_pixel(ny);
      if (ax && ay && bx && by) line(page, *ax, *ay, *bx, *by, page.draw_colour);
    }
    blank_move = false;
    page.pen_x = nx;
    page.pen_y = ny;
  }
}

void put_picture(Page& page, const Page& picture, double x, double y) {
  ++page.version;
  if (&page == &picture) {
    const Page copy = picture;
    put_picture(page, copy, x, y);
    return;
  }
  if (!all_finite({x, y})) return;
  const double left = std::max(x, 0.0);
  const double right = std::min(x + double(picture.width), double(page.width));
  const double top = std::max(y, 0.0);
  const double bottom = std::min(y + double(picture.height), double(page.height));
  if (left >= right || top >= bottom) return;
  for (int py = int(top); py < int(bottom); ++py) {
    for (int px = int(left); px < int(right); ++px) {
      const size_t from = size_t(py - int(y)) * size_t(picture.width) + size_t(px - int(x));
      const uint32_t rgb =
          picture.truecolour ? picture.argb[from] & 0xFFFFFFu : picture.palette[picture.index[from] & 15];
      const size_t to = size_t(py) * size_t(page.width) + size_t(px);
      if (page.truecolour)
        store(page, px, py, page.argb[to], 0xFF000000u | rgb);
      else
        store(page, px, py, page.index[to], uint8_t(nearest_palette_index(rgb)));
    }
  }
}

}  // namespace fleet::raster
