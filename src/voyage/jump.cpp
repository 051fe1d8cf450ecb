// The jump menu, the jump itself and the trip through hyperspace.
#include <array>
#include <string>

#include "fleet/fleet.hpp"
#include "panels/panels.hpp"
#include "voyage/voyage.hpp"

namespace fleet {

namespace {

// The four jumps: k systems ahead, chosen on marker row 3k + 4.
struct JumpOption {
  // Added to the voyage gate by the jump. Less one, it indexes the four looked-up systems, so each
  // entry needs a distinct value from 1 to 4.
  int systems_ahead;
  // Cursor row that selects this jump. The destination's name line is drawn at jump_box_row +
  // marker_row − 6, which is this same row while jump_box_row is 6, and its resource glyphs go one
  // row below.
  int marker_row;
  // Both the least fuel the jump accepts and what it takes away. The menu's estimate, 2 ×
  // truncate_value(row / 3), gives the same figures: row 13 gives 2 × 4 = 8.
  int fuel;
  int biohealth_change;
  int morale_change;
  // Added to the hull estimate in draw_estimates and subtracted in the jump's real hull change.
  int hull_base;
  // How many black specks the dissolve scatters after the jump.
  int dissolve_dots;
  double star_y;  // where the destination's star and planets stand in the box
};

constexpr std::array<JumpOption, 4> kJumps{{
    {1, 7, 4, -2, 2, 10, 100, 122},
    {2, 10, 6, -3, 4, 15, 200, 170},
    {3, 13, 8, -4, 6, 20, 300, 217},
    {4, 16, 10, -5, 8, 25, 400, 265},
}};

// One step below the last destination row (16 + 3), so the marker moves over rows 7 to 19.
constexpr int kMainMenuRow = 19;
constexpr int kFirstDestinationRow = 7;
constexpr int kRowStep = 3;
constexpr int kMarkerColumn = 59;
constexpr uint8_t kMarkerGlyph = 0x11;
constexpr int16_t kMarkerColour = 5;
constexpr int kBoxColumn = 23;
constexpr int16_t kBoxColour = 1;
// Compared with the navigator gauge's y in draw_labels. Above it, the map is partly covered and
// the notice line replaces the box's bottom.
constexpr double kFullRange = 273;  // a range this deep shows the box's own bottom line

// Code page 437: C9 CB BB top, BA sides, CC CE B9 dividers, C8 CA BC bottom.
std::string box_line(char left, char fill_left, char middle, char fill_right, char right) {
  // The line is 35 characters: edge, 20 fill, divider, 12 fill, edge. From column 23, the divider
  // falls at column 44, between the names (from 24) and the yields (from 46). The right edge falls
  // at 57, left of the marker column 59.
  return std::string(1, left) + std::string(20, fill_left) + std::string(1, middle) +
         std::string(12, fill_right) + std::string(1, right);
}

void draw_destination_box(Game& g) {
  const std::string top = box_line('\xC9', '\xCD', '\xCB', '\xCD', '\xBB');
  const std::string inside = box_line('\xBA', ' ', '\xBA', ' ', '\xBA');
  const std::string divider = box_line('\xCC', '\xCD', '\xCE', '\xCD', '\xB9');
  const std::string bottom = box_line('\xC8', '\xCD', '\xCA', '\xCD', '\xBC');
  // Every later row of the menu is computed from this value, so it must be set before the
  // destinations, labels and estimates are drawn.
  g.ui.jump_box_row = 6;
  g.p.set_text_colour(kBoxColour);
  // Thirteen lines fill rows 6 to 18: the top, dividers at rows 9, 12 and 15, and the bottom. This
  // leaves two inside rows per destination, for example rows 7 and 8 for the first.
  for (int offset = 0; offset <= 12; ++offset) {
    const std::string* line = &inside;
    if (offset == 0)
      line = &top;
    else if (offset == 12)
      line = &bottom;
    else if (offset % 3 == 0)
      line = &divider;
    g.p.print_at(g.ui.jump_box_row + offset, kBoxColumn, *line);
  }
}

void draw_destinations(Game& g) {
  const int gate = g.voyage.gate;
  // Each system is looked up once here and reused by the text, resource, planet and star passes
  // below.
  std::array<SystemRecord, 4> ahead;
  for (const auto& jump : kJumps)
    ahead[jump.systems_ahead - 1] = system_on_course(g, gate + jump.systems_ahead);

  g.p.set_text_colour(14);
  for (const auto& jump : kJumps) {
    const int row = g.ui.jump_box_row + jump.marker_row - 6;
    g.p.set_text_cursor(row, 24);
    // Shows "#", the system number gate + k and its name; at gate 25 the third line shows 28.
    g.p.print_items(
        {"#", format_integer(gate + jump.systems_ahead) + " ", " ", ahead[jump.systems_ahead - 1].name});
  }
  for (const auto& jump : kJumps)
    g.p.print_at(g.ui.jump_box_row + jump.marker_row - 6, 46, ahead[jump.systems_ahead - 1].yield);

  // A resource the system does not offer is drawn in black: its place stays.
  for (const auto& jump : kJumps) {
    const int code = ahead[jump.systems_ahead - 1].resource_code;
    // The four glyphs go at columns 46, 48, 50 and 52, in the order of kResourceLooks.
    int column = 46;
    for (const auto& look : kResourceLooks) {
      g.p.set_text_colour(resource_available(look.resource, code) ? look.colour : 0);
      g.p.print_at(g.ui.jump_box_row + jump.marker_row - 5, column, g.p.char_string(look.glyph));
      column += 2;
    }
  }

  for (const auto& jump : kJumps) {
    const int planets = ahead[jump.systems_ahead - 1].planets;
    // Planets sit on their star's line at x = 225, 240, 255 and so on, clear of the star of radius
    // 8 centred at x = 200.
    for (int i = 1; i <= planets; ++i) g.p.draw_circle(210 + 15 * i, jump.star_y, 2, 6);
  }
  for (const auto& jump : kJumps) {
    const int colour = ahead[jump.systems_ahead - 1].star_colour;
    g.p.draw_circle(200, jump.star_y, 8, colour);
    g.p.flood_fill(200, jump.star_y, colour, colour);
  }
}

// Destinations beyond the navigators' range are covered; the gauge beside
// the map shows how far the range reaches.
void draw_navigation_range(Game& g) {
  // Stored because draw_labels reads it on every pass of the menu loop.
  g.ui.gauge_y = navigator_gauge_y(g);
  const double gauge_y = g.ui.gauge_y;
  // Covers the map from the gauge's y down to 275 in the UI colour. A gauge at y 200 hides the
  // stars at 217 and 265 and leaves those at 122 and 170 visible.
  g.p.draw_line(184, gauge_y, 450, 275, g.ui.ui_colour, LineKind::FilledBox);
  g.p.draw_line(171, gauge_y, 173, 275, g.ui.ui_colour, LineKind::FilledBox);
  // The black box above the gauge bar erases any taller bar drawn earlier.
  g.p.draw_line(171, 90, 173, gauge_y - 1.0, 0, LineKind::FilledBox);
}

void draw_labels(Game& g) {
  g.p.set_text_colour(g.ui.ui_colour);
  g.p.print_at(kMainMenuRow, 48, "Main Menu");
  g.p.set_text_colour(4);
  g.p.print_at(4, 25, "Seismic");
  g.p.print_at(5, 25, "Danger:");
  g.p.set_text_colour(14);
  g.p.print_at(5, 46, "Yields:");
  // The notice line is printed only while the gauge is above y 273. It overwrites, on the same
  // row, the plain bottom line drawn by draw_destination_box.
  if (g.ui.gauge_y < kFullRange) {
    g.p.set_text_colour(g.ui.ui_colour);
    g.p.print_at(g.ui.jump_box_row + 12, kBoxColumn,
                 "\xC8\xCD\xCD\xCD\xCD(Assign more navigators)\xCD\xCD\xCD\xCD\xCD\xBC");
  }
}

// Fuel, hull damage and seismic danger of the destination under the marker;
// on "Main Menu" they are drawn in black.
void draw_estimates(Game& g) {
  UiState& ui = g.ui;
  const FleetStats& st = g.stats;
  const CrewRoster& crew = g.crew;
  // True on rows 7 to 16 and false on the Main Menu row 19, where the figures are drawn in black.
  const bool on_destination = ui.cursor_row <= 16;

  g.p.set_text_colour(kMarkerColour);
  g.p.print_at(marker_row(ui.cursor_row), kMarkerColumn, g.p.char_string(kMarkerGlyph));

  g.p.set_text_colour(on_destination ? 5 : 0);
  g.p.set_text_cursor(ui.jump_box_row + 13, 25);
  // Row 7 gives 2 × truncate_value(2.33) = 4 and row 16 gives 10. The Main Menu row 19 gives 12,
  // which is drawn in black.
  const double fuel_needed = 2.0 * truncate_value(static_cast<double>(ui.cursor_row) / 3.0);
  g.p.print_items({g.p.char_string(glyph::kFuel) + " Rads needed:",
                   format_single(static_cast<float>(fuel_needed)) + " "});

  for (const auto& jump : kJumps)
    if (on_row(ui.cursor_row, jump.marker_row)) ui.hull_base = static_cast<float>(jump.hull_base);

  g.p.set_text_colour(on_destination ? 14 : 0);
  g.p.set_text_cursor(ui.jump_box_row + 14, 25);
  const double nav = crew.job_navigation;
  // Uses the same hull_base and navigator quotient as jump_execution, with the sign turned, and
  // takes off the repair, skills and morale term. With every crew and stat value 0 and hull_base
  // 10, the result is truncate_value(10 + 1000 / 100) = 20.
  const double hull_estimate = truncate_value(
      static_cast<double>(ui.hull_base) + (1000.0 - nav) / (2.0 * st.science + 100.0 + st.skills) -
      nav * 0.01 - (static_cast<double>(crew.job_fleet_repair) + st.skills + st.morale) / 60.0);
  g.p.print_items({g.p.char_string(glyph::kCondition) + " Hull dmg:",
                   format_single(static_cast<float>(hull_estimate)) + " "});

  g.p.draw_line(249, 69, 351, 76, 9, LineKind::Box);
  for (const auto& jump : kJumps)
    if (on_row(ui.cursor_row, jump.marker_row)) ui.jump_choice = static_cast<float>(jump.systems_ahead);
  const double danger =
      danger_score(system_on_course(g, g.voyage.gate + static_cast<long>(round_to_integer(ui.jump_choice))));
  // The bar fills from 250 to 250 + danger, then 251 + danger to 350 is blacked out so that a
  // shorter bar erases a longer one. Danger 30 fills 250 to 280 and blackens 281 to 350.
  g.p.draw_line(250, 70, 250.0 + danger, 75, on_destination ? 4 : 0, LineKind::FilledBox);
  g.p.draw_line(350, 70, 251.0 + danger, 75, 0, LineKind::FilledBox);
}

// Prints the glyph in black at the current row, so it must run before cursor_row changes.
void erase_marker(Game& g) {
  g.p.set_text_colour(0);
  g.p.print_at(marker_row(g.ui.cursor_row), kMarkerColumn, g.p.char_string(kMarkerGlyph));
}

void move_marker(Game& g) {
  UiState& ui = g.ui;
  // A negative menu_step moves the marker one destination up and a positive one moves it down.
  // Each branch resets menu_step to 0, so one key press moves the marker once.
  if (ui.menu_step < 0) {
    ui.menu_step = 0;
    erase_marker(g);
    ui.cursor_row = ui.cursor_row - kRowStep;
  }
  if (ui.menu_step > 0) {
    ui.menu_step = 0;
    erase_marker(g);
    ui.cursor_row = ui.cursor_row + kRowStep;
  }
  wrap_marker(ui.cursor_row, kFirstDestinationRow, kMainMenuRow);
}

Scene leave_for_main_menu(Game& g) {
  stop_play_music(g);
  loop_travel_music(g);
  // Cleared so the confirmation is not seen again the next time the menu runs.
  g.ui.confirm_count = 0;
  g.ui.cursor_row = 14;
  g.voyage.from_menu_exit = 1;
  return Scene::AdvanceTurn;
}

// One pass of the tunnel: red rays, a chance of a white or light red flash,
// black rays and lines eating them, and black rings and squares growing
// out of the centre.
void tunnel_pass(Game& g) {
  Platform& p = g.p;
  // Each point takes two random draws: y is offset from 2 with a scale of 354, and x is offset
  // from 168 with a scale of 305.
  auto random_point = [&p]() {
    const double y = 2.0 + static_cast<double>(p.next_random()) * 354.0;
    const double x = 168.0 + static_cast<double>(p.next_random()) * 305.0;
    return std::array<double, 2>{x, y};
  };
  auto ray = [&](int colour) {
    const auto end = random_point();
    p.draw_line(320, 176, end[0], end[1], colour);
  };

  ray(4);
  // floor(r × 10) + 1. Rolls 1 and 2 add a coloured ray, rolls 3 and 4 add a coloured ring, and
  // any other roll adds nothing extra.
  g.flash_roll = static_cast<float>(floor_value(static_cast<double>(p.next_random()) * 10.0) + 1.0);
  if (g.flash_roll == 1) ray(15);
  if (g.flash_roll == 2) ray(12);
  ray(0);
  for (int line = 0; line < 2; ++line) {
    const auto end = random_point();
    const auto start = random_point();
    p.draw_line(start[0], start[1], end[0], end[1], 0);
  }
  // The radii live in Game, so the ring and the box keep sweeping outward from one pass to the
  // next. The ring grows by 0.5 per pass and restarts at 0 once it passes 150.
  g.ring_radius = static_cast<float>(static_cast<double>(g.ring_radius) + 0.5);
  if (g.ring_radius > 150) g.ring_radius = 0;
  p.draw_circle(320, 176, g.ring_radius, 0);
  p.draw_circle(320, 176, static_cast<double>(p.next_random()) * 152.0, 0);
  if (g.flash_roll == 3) p.draw_circle(320, 176, static_cast<double>(p.next_random()) * 152.0, 4);
  if (g.flash_roll == 4) p.draw_circle(320, 176, static_cast<double>(p.next_random()) * 152.0, 12);
  g.box_radius = static_cast<float>(static_cast<double>(g.box_radius) + 2.0);
  // Grows by 2 per pass; from 0 it reaches 152 on the 76th pass and restarts at 0.
  if (g.box_radius > 150) g.box_radius = 0;
  const double b = g.box_radius;
  p.draw_line(320.0 - b, 178.0 - b, 320.0 + b, 178.0 + b, 0, LineKind::Box);
}

}  // namespace

Scene jump_menu(Game& g) {
  // When the star-map drawing hands over to an ambush, none of the menu is drawn.
  if (Handover ambush = draw_star_map(g)) return *ambush;
  draw_destination_box(g);
  draw_destinations(g);
  draw_navigation_range(g);

  // Only the labels and estimates are redrawn on each pass; the box, destinations and range cover
  // are drawn once above.
  for (;;) {
    draw_labels(g);
    draw_estimates(g);
    read_menu_key(g);
    move_marker(g);
    // Main Menu is tested first, so confirming on row 19 leaves without trying a jump.
    if (g.ui.confirm_count > 0 && on_row(g.ui.cursor_row, kMainMenuRow)) return leave_for_main_menu(g);
    if (g.ui.confirm_count > 0) {
      // Reset before the attempt, so a jump refused for lack of fuel leaves the menu waiting for a
      // new confirmation.
      g.ui.confirm_count = 0;
      if (Handover jumped = jump_execution(g)) return *jumped;
    }
  }
}

Handover jump_execution(Game& g) {
  for (const auto& jump : kJumps) {
    // Acts only on the jump whose marker row holds the cursor, and only when there is enough fuel;
    // otherwise the loop falls through to nullopt.
    if (!on_row(g.ui.cursor_row, jump.marker_row) || !(g.stats.fuel >= jump.fuel)) continue;
    FleetStats& st = g.stats;
    const int k = jump.systems_ahead;
    g.voyage.gate = store16(static_cast<double>(g.voyage.gate) + k);
    st.biohealth = static_cast<float>(static_cast<double>(st.biohealth) + jump.biohealth_change);
    st.morale = static_cast<float>(static_cast<double>(st.morale) + jump.morale_change);
    g.voyage.enemy_cruisers = 0;
    st.fuel = static_cast<float>(static_cast<double>(st.fuel) - jump.fuel);
    g.voyage.enemy_approach = 0;
    const double nav = g.crew.job_navigation;
    const double quotient = (1000.0 - nav) / (2.0 * st.science + 100.0 + st.skills);
    // With nav 100, science 50 and skills 0, the quotient is 900 / 200 = 4.5, so the third jump
    // (hull_base 20) gives −20 − 4.5 + 1 = −23.5. The value is kept in the report and added to the
    // fleet condition.
    g.report.hull_change = static_cast<float>((-static_cast<double>(jump.hull_base) - quotient) + nav * 0.01);
    st.fleet_condition = static_cast<float>(static_cast<double>(st.fleet_condition) +
                                            static_cast<double>(g.report.hull_change));
    scatter_black_specks(g, jump.dissolve_dots);
    return Scene::Hyperspace;
  }
  return std::nullopt;
}

Scene hyperspace_travel(Game& g) {
  // Uses the system at the new gate, which jump_execution has already advanced.
  const int planets = system_on_course(g, g.voyage.gate).planets;
  for (int i = 1; i <= planets; ++i) {
    // A catalogue with more planets than the table holds is reported once.
    if (!g.p.check_subscript(i, 0, kPlanetTableSize - 1)) break;
    // Radius starts from 2 and colour from 1. Entry 0 of the tables is not written by this loop.
    g.planets.planet_radius[i] = store16(floor_value(static_cast<double>(g.p.next_random()) * 12.0) + 2.0);
    g.planets.planet_colour[i] = store16(floor_value(static_cast<double>(g.p.next_random()) * 15.0) + 1.0);
  }
  g.ui.cursor_row = 4;
  // At gate 25 morale gains 5 + 2.5 = 7.5.
  g.stats.morale = static_cast<float>(static_cast<double>(g.stats.morale) + 5.0 + g.voyage.gate * 0.1);

  g.p.set_text_colour(10);
  g.p.print_at(24, 31, "Hit any key on the command ");
  g.p.print_at(25, 31, "console to leave hyperspace");
  g.p.print_at(26, 31, std::string(27, ' '));
  g.p.print_at(27, 31, std::string(27, ' '));
  g.p.set_text_colour(5);

  // poll_key lets the display idle until the next frame when no key waits,
  // so the tunnel moves at the display's pace.
  do {
    // Runs at least one pass, even when a key is already waiting.
    tunnel_pass(g);
  } while (g.p.poll_key().empty());

  g.voyage.enemy_cruisers = 0;
  g.danger_music_on = 0;
  stop_all_music(g);
  g.p.loop_sound(g.sounds.mus_space);
  return Scene::AdvanceTurn;
}

}  // namespace fleet
