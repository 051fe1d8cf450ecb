// The results box: what a harvest brought in and what it cost. The battle
// outcome shows its salvage in the same box and reuses its pieces.
#include <string>

#include "voyage/voyage.hpp"

namespace fleet {

namespace {

constexpr int kBoxColumn = 23;
constexpr int kBoxTop = 6;
constexpr int kBoxBottom = 18;
constexpr int kInsideWidth = 33;
// Used both for the crew figure printed and for the number of dots drawn.
constexpr int kCrewPerCruiser = 18;

std::string truncated(float value) { return format_single(static_cast<float>(truncate_value(value))); }

}  // namespace

void draw_results_frame(Game& g) {
  g.p.set_text_colour(g.ui.ui_colour);
  // 35 characters wide from column 23, the same width as the jump menu's box. The inside rows are
  // filled with spaces, which clears earlier text there.
  g.p.print_at(kBoxTop, kBoxColumn, "\xC9" + std::string(kInsideWidth, '\xCD') + "\xBB");
  for (int row = kBoxTop + 1; row < kBoxBottom; ++row)
    g.p.print_at(row, kBoxColumn, "\xBA" + std::string(kInsideWidth, ' ') + "\xBA");
  g.p.print_at(kBoxBottom, kBoxColumn, "\xC8" + std::string(kInsideWidth, '\xCD') + "\xBC");
}

void print_gain_line(Game& g, ResultLine line, const std::string& figures) {
  static constexpr struct {
    int row, column, colour;
    int glyph;
  } kPlaces[] = {
      {8, 25, 7, glyph::kMinerals},
      {9, 25, 5, glyph::kFuel},
      {8, 45, 10, glyph::kFood},
      {9, 45, 9, glyph::kWater},
  };
  // Indexed by the enum's value, so ResultLine's order must match kPlaces. Minerals and fuel go in
  // column 25 and food and water in column 45, on rows 8 and 9.
  const auto& place = kPlaces[static_cast<int>(line)];
  g.p.set_text_colour(place.colour);
  g.p.set_text_cursor(place.row, place.column);
  g.p.print_items({g.p.char_string(place.glyph), figures});
}

void draw_lost_cruiser_icons(Game& g) {
  UiState& ui = g.ui;
  ui.result_x = 195;
  ui.result_y = 185;
  for (int i = 0; i < g.gains.lost_cruisers; ++i) {
    // The point moves the pen to where the icon's path starts.
    g.p.plot_point(ui.result_x, ui.result_y);
    g.p.draw_path("c11 r1 c15 h1 g1 f1 d1 l1 c15 d2 br2 c15 u2");
    // x runs 195, 205, up to 435. The next step, 445, passes 440, so x returns to 195 and the row
    // moves 10 units lower.
    ui.result_x = static_cast<float>(static_cast<double>(ui.result_x) + 10.0);
    if (ui.result_x > 440) {
      ui.result_x = 195;
      ui.result_y = static_cast<float>(static_cast<double>(ui.result_y) + 10.0);
    }
  }
}

void draw_crew_dots(Game& g) {
  UiState& ui = g.ui;
  ui.result_y = 245;
  ui.result_x = 185;
  const long crew = static_cast<long>(g.gains.lost_cruisers) * kCrewPerCruiser;
  for (long i = 0; i < crew; ++i) {
    // x is stepped before plotting, so the first dot is at 187. Past 445 it drops back by 260 to
    // 187 and moves down 2. Eight cruisers lose 144 crew: 130 dots on the first row and 14 on the
    // next.
    ui.result_x = static_cast<float>(static_cast<double>(ui.result_x) + 2.0);
    if (ui.result_x > 445) {
      ui.result_y = static_cast<float>(static_cast<double>(ui.result_y) + 2.0);
      ui.result_x = static_cast<float>(static_cast<double>(ui.result_x) - 260.0);
    }
    g.p.plot_point(ui.result_x, ui.result_y, 10);
  }
}

void results_box(Game& g) {
  const GainReport& gains = g.gains;
  draw_results_frame(g);
  g.p.print_at(7, 24, "Harvesting Results:");

  print_gain_line(g, ResultLine::Minerals, truncated(gains.gain_minerals) + " ");
  // The fuel line is what the harvest left in the tanks: the fuel gained
  // less the fuel the cruisers burnt flying out.
  const double spent =
      static_cast<double>(g.voyage.harvest_cruisers) * static_cast<double>(g.fuel_per_cruiser);
  // Only the gain goes through truncate_value; the fuel spent is taken off whole. A gain of 30.7
  // with 3 cruisers at 2.5 each shows 30 − 7.5 = 22.5.
  const double net_fuel = truncate_value(gains.gain_fuel) - spent;
  print_gain_line(g, ResultLine::Fuel, " " + format_single(static_cast<float>(net_fuel)) + " ");
  print_gain_line(g, ResultLine::Food, truncated(gains.gain_food) + " ");
  print_gain_line(g, ResultLine::Water, truncated(gains.gain_water) + " ");

  g.p.set_text_colour(g.ui.ui_colour);
  g.p.set_text_cursor(11, 24);
  g.p.print_items({"Lost Cruisers:", format_integer(gains.lost_cruisers) + " "});
  draw_lost_cruiser_icons(g);
  g.p.set_text_cursor(15, 24);
  g.p.print_items({"Sacrificed Crew:",
                   format_integer(static_cast<long long>(gains.lost_cruisers) * kCrewPerCruiser) + " "});
  draw_crew_dots(g);
}

}  // namespace fleet
