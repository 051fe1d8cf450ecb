// The command screen's frame, the star map with its header, the threat bar
// and the help texts of the command menu.
#include <array>
#include <string>
#include <string_view>

#include "fleet/fleet.hpp"
#include "panels/panels.hpp"
#include "voyage/voyage.hpp"

namespace fleet {

namespace {

constexpr int kColumns = 80;

// A stretch of one or more frame rows: `text` placed from `column`.
struct FramePiece {
  // Rows are 1-based and inclusive, and the column is 1-based. The piece {2, 22, 80, one vertical
  // byte} puts a vertical line in column 80 on each of rows 2 to 22.
  int first_row;
  int last_row;
  int column;
  std::string_view text;
};

// Code page 437 double lines: C9 top left, BB top right, C8 bottom left,
// BC bottom right, CD horizontal, BA vertical, CC left tee, CA bottom tee.
constexpr std::array<FramePiece, 17> kFrame{{
    {1, 1, 1, "\xC9\xCD Resources/Stats \xCD\xBB"},
    {1, 1, 60, "\xC9\xCD\xCD Roster costs \xCD\xCD\xCD\xBB"},
    {2, 22, 1, "\xBA"},
    {2, 22, 21, "\xBA"},
    {2, 22, 60, "\xBA"},
    {2, 22, 80, "\xBA"},
    {23, 23, 1, "\xCC\xCD\xCD Cruisers \xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCA\xCD\xCD\xCD\xCD\xCD\xCD\xBB"},
    {23, 23, 29,
     "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
     "\xCD\xCD\xCD"
     "\xCD\xCD\xBB"},
    {23, 23, 60, "\xBA"},
    {23, 23, 80, "\xBA"},
    {24, 27, 1, "\xBA"},
    {24, 27, 28, "\xBA\xBA"},
    {24, 27, 59, "\xBA\xBA"},
    {24, 27, 80, "\xBA"},
    {28, 28, 1, "\xC8\xCD (18 crew each) \xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC"},
    {28, 28, 29, "\xC8\xCD\xCD\xCD\xCD Costs are estimates \xCD\xCD\xCD\xCD\xBC"},
    {28, 28, 60, "\xC8\xCD\xCD\xCD (r) resets \xCD\xCD\xCD\xCD\xBC"},
}};

// Starts from 28 rows of 80 blanks and copies each piece into every row of its range, beginning at
// index column - 1. The first piece is 21 bytes long, so it covers columns 1 to 21, and its corner
// sits above the vertical line that starts in column 21 on row 2.
std::array<std::string, 28> screen_frame_rows() {
  std::array<std::string, 28> rows;
  rows.fill(std::string(kColumns, ' '));
  for (const auto& piece : kFrame) {
    for (int r = piece.first_row; r <= piece.last_row; ++r)
      rows[r - 1].replace(piece.column - 1, piece.text.size(), piece.text);
  }
  return rows;
}

// The threat bar turns from yellow through orange and light red to red as
// the enemy comes nearer; the tests run in this order, each later match
// overriding the earlier ones.
struct ThreatColour {
  bool at_most;  // true: enemy_approach <= bound, false: enemy_approach > bound
  int bound;
  int16_t colour;
};
// Traced through threat_colour: 3 matches only the first rule (14), 7 only the second (5), 12 the
// second and third (12), 15 the last three (4). Every value matches the first or the second rule,
// so the result is never the starting 0.
constexpr std::array<ThreatColour, 4> kThreatColours{{
    {true, 5, 14},
    {false, 5, 5},
    {false, 9, 12},
    {false, 14, 4},
}};

constexpr int kThreatRow = 22;
constexpr int kThreatLabelColumn = 22;
constexpr int kFirstThreatCell = 39;
// This cap allows at most 21 cells, running from column 39 to column 59.
constexpr int kThreatCap = 21;

struct MenuHelp {
  int row;
  HelpLines lines;
};

// Every line is exactly 27 characters so it covers the last text in the box.
constexpr std::array<MenuHelp, 8> kMenuHelp{{
    {4,
     {"Assign crew to different   ", "fleet occupations. This    ", "affects resource usage and ",
      "overall performance.       "}},
    {6,
     {"Harvest resources from the ", "planets and comets in this ", "star system. Take too long ",
      "and you risk the Zeth-Ul.  "}},
    {8,
     {"The Zeth-Ul patrol space.  ", "Send out small cruisers?   ", "Perhaps you can find a lone",
      "patrol and steal resources!"}},
    {10,
     {"If desperate for resources ", "you can force the fleet to ", "make sacrifices. Negatively",
      "affects all. Uses up time!!"}},
    {12,
     {"Regain some of the metals  ", "and fuel used to build it. ", "The 18 crew will return    ",
      "to the free duty roster.   "}},
    {14,
     {"View the next star systems ", "you can jump to. Any crew  ", "changes will take affect   ",
      "on resources. Min: 4 x \x0F"
      "   "}},
    {16,
     {"This will idle time, thus  ", "risking a Zeth-Ul attack.  ", "But it can be useful to see",
      "affects of crew assignment."}},
    {18,
     {"Game will be saved and then", "shuts down. You can resume ", "playing later where you    ",
      "left off, with all stats.  "}},
}};

// Checked at compile time, so changing a help line to any other length fails the build.
constexpr bool help_lines_fill_the_box() {
  for (const auto& help : kMenuHelp)
    for (auto line : help.lines)
      if (line.size() != 27) return false;
  return true;
}
static_assert(help_lines_fill_the_box());

// Menu entries sit on the even rows 4 to 18. Help lines go to rows 24 to 27 from column 31, so 27
// characters end at column 57, inside the box whose right edge is at column 59.
constexpr int kFirstMenuRow = 4;
constexpr int kLastMenuRow = 18;
constexpr int kHelpRow = 24;
constexpr int kHelpColumn = 31;
constexpr int16_t kHelpColour = 10;

// Tests every rule in table order and keeps the colour of the last rule that matches.
int16_t threat_colour(int enemy_approach) {
  int16_t colour = 0;
  for (const auto& rule : kThreatColours) {
    const bool matches = rule.at_most ? enemy_approach <= rule.bound : enemy_approach > rule.bound;
    if (matches) colour = rule.colour;
  }
  return colour;
}

void print_threat_label(Game& g) {
  g.p.set_text_colour(g.ui.ui_colour);
  g.p.set_text_cursor(kThreatRow, kThreatLabelColumn);
  g.p.print_text("TIME TIL ZETH-UL:", true);
}

// The cells of the bar: one per step of the counter, alternating glyphs.
void draw_threat_cells(Game& g) {
  UiState& ui = g.ui;
  ui.bar_glyph = 0;
  // The cap is written back into the game state, so after each draw the counter is at most 21.
  if (g.voyage.enemy_approach > kThreatCap) g.voyage.enemy_approach = kThreatCap;
  ui.bar_colour = threat_colour(g.voyage.enemy_approach);
  const int cells = g.voyage.enemy_approach;
  // Uses the shared ui.loop_index as its counter. Cell i goes to column 38 + i, and the glyph code
  // alternates 176, 177, 176, and so on, starting again from 176 on each draw.
  for (ui.loop_index = 1; ui.loop_index <= cells; ++ui.loop_index) {
    g.p.set_text_colour(ui.bar_colour);
    g.p.set_text_cursor(kThreatRow, kFirstThreatCell - 1 + ui.loop_index);
    g.p.print_text(g.p.char_string(176 + ui.bar_glyph), true);
    ui.bar_glyph = store16(ui.bar_glyph + 1);
    if (ui.bar_glyph > 1) ui.bar_glyph = 0;
  }
}

// Plots 500 stars. Each star takes three random draws, in the order colour, y, x. For draws in [0,
// 1), x falls in 167..472, y in 1..356 and the colour in 1..15.
void draw_star_field(Game& g) {
  for (g.ui.loop_index = 1; g.ui.loop_index <= 500; ++g.ui.loop_index) {
    const double r1 = g.p.next_random();  // colour
    const double r2 = g.p.next_random();  // y
    const double r3 = g.p.next_random();  // x
    g.p.plot_point(floor_value(r3 * 306.0) + 167.0, floor_value(r2 * 356.0) + 1.0,
                   static_cast<int>(floor_value(r1 * 15.0)) + 1);
  }
}

// Draws horizontal lines at y = 22i + 1 (23 to 309) and vertical lines at x = 21i + 167 (188 to
// 461), all in colour 1.
void draw_grid(Game& g) {
  for (g.ui.loop_index = 1; g.ui.loop_index <= 14; ++g.ui.loop_index) {
    const int i = g.ui.loop_index;
    g.p.draw_line(167, 22 * i + 1, 473, 22 * i + 1, 1);
    g.p.draw_line(21 * i + 167, 1, 21 * i + 167, 356, 1);
  }
}

// Labels are printed in the accent colour and values in colour 14. The system shown is the one
// system_on_course gives for the current gate, followed by its number in brackets.
void draw_header(Game& g) {
  g.p.set_text_colour(g.ui.ui_colour);
  g.p.set_text_cursor(1, 24);
  g.p.print_text("Captain: ", true);
  g.p.set_text_colour(14);
  g.p.set_text_cursor(1, 33);
  g.p.print_text(g.voyage.captain_name, true);

  g.p.set_text_colour(g.ui.ui_colour);
  g.p.set_text_cursor(2, 25);
  g.p.print_text("System: ", true);
  g.p.set_text_colour(14);
  g.p.set_text_cursor(2, 33);
  const std::string name = system_on_course(g, g.voyage.gate).name;
  const std::string number = format_integer(g.voyage.gate) + " ";
  g.p.print_items({name, "  (", number, ")"});
}

}  // namespace

void draw_screen_frame(Game& g) {
  g.p.set_text_colour(g.ui.ui_colour);
  g.p.set_text_cursor(1, 1);
  // Each row fills all 80 columns; its new line takes it to the next row.
  for (const auto& row : screen_frame_rows()) g.p.print_text(row, true);
  refresh_status_panels(g);
}

}  // namespace fleet

namespace fleet {

// Clears the map box to colour 0 and outlines it in colour 1 before the stars and grid are drawn.
// When enemy_approach is above 20, it stops the play music and hands over to the ambush scene
// before the bar, header and cruisers are drawn. Otherwise it returns no handover.
Handover draw_star_map(Game& g) {
  g.p.draw_line(167, 1, 473, 356, 0, LineKind::FilledBox);
  g.p.draw_line(167, 1, 473, 356, 1, LineKind::Box);
  draw_star_field(g);
  draw_grid(g);
  print_threat_label(g);
  if (g.voyage.enemy_approach > 20) {
    stop_play_music(g);
    return Scene::EnemyAmbush;
  }
  draw_threat_cells(g);
  draw_header(g);
  cap_cruisers(g);
  draw_cruisers_panel(g);
  return std::nullopt;
}

void draw_threat_bar(Game& g) {
  print_threat_label(g);
  draw_threat_cells(g);
}

// Blacks out count dots of radius 1 at random places on the 640 by 480 screen, taking the y draw
// before the x draw.
void scatter_black_specks(Game& g, int count) {
  for (int i = 0; i < count; ++i) {
    const double y = floor_value(double(g.p.next_random()) * 480.0) + 1.0;
    const double x = floor_value(double(g.p.next_random()) * 640.0) + 1.0;
    g.p.draw_circle(x, y, 1, 0);
  }
}

// Wraps the marker into rows 4 to 18 before looking up the help for its row.
void show_menu_help(Game& g) {
  wrap_marker(g.ui.cursor_row, kFirstMenuRow, kLastMenuRow);
  print_menu_help(g, g.ui.cursor_row);
}

// Keeps the last entry whose row on_row accepts. A row with no entry passes null.
void print_menu_help(Game& g, float menu_row) {
  const HelpLines* lines = nullptr;
  for (const auto& help : kMenuHelp)
    if (on_row(menu_row, help.row)) lines = &help.lines;
  show_help_text(g, lines);
}

void show_help_text(Game& g, const HelpLines* lines) {
  g.p.set_text_colour(kHelpColour);
  // With no lines nothing is printed, so the previous help text stays on screen.
  if (lines == nullptr) return;
  for (int k = 0; k < 4; ++k) g.p.print_at(kHelpRow + k, kHelpColumn, (*lines)[k]);
}

}  // namespace fleet
