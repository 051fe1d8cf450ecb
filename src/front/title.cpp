// The accent-colour choice and the title menu.
#include <array>

#include "fleet/fleet.hpp"
#include "front/credit_lines.hpp"
#include "front/front.hpp"

namespace fleet {

namespace {

constexpr int kFullBlock = 219;
constexpr int kUpArrow = 24;
constexpr int kOrangeColour = 5;
constexpr int kWhite = 15;
// Colours 2 to 15 can be chosen, and both ends wrap round to each other, so colours 0 and 1 are
// never offered.
constexpr int16_t kFirstColour = 2;
constexpr int16_t kLastColour = 15;

// The column of colour k's block and of the arrow under it.
int colour_column(int k) { return 2 * k + 18; }

// One title menu row: where its text is drawn, and the scene returned when the marker is on that
// row at confirmation.
struct TitleEntry {
  int row;
  const char* text;
  Scene road;
};

constexpr int kTitleMarkerColumn = 30;
constexpr int kTitleEntryColumn = 32;
constexpr int kTitleMarker = 16;
// These are floats because the marker row is kept in a float. The marker moves two rows at a time,
// so it visits rows 22, 24, 26 and 28.
constexpr float kFirstTitleRow = 22;
constexpr float kLastTitleRow = 28;

constexpr std::array<TitleEntry, 4> kTitleEntries = {{
    {22, "Continue Old Game", Scene::LoadGame},
    {24, "Start New Game", Scene::NewGame},
    {26, "Instructions", Scene::Instructions},
    {28, "Credits", Scene::Credits},
}};

struct CreditPlace {
  int row;
  int column;
};
// Matched by index, so kCreditLines[i] is printed at place i; there must be at least four credit
// lines.
constexpr std::array<CreditPlace, 4> kCreditPlaces = {{{27, 2}, {28, 2}, {27, 59}, {28, 59}}};

// Called on every pass of the title loop, so after each key the marker appears on its new row.
void draw_title_menu(Game& g) {
  g.p.print_at(marker_row(g.ui.cursor_row), kTitleMarkerColumn, g.p.char_string(kTitleMarker));
  for (const TitleEntry& entry : kTitleEntries) g.p.print_at(entry.row, kTitleEntryColumn, entry.text);
  for (size_t i = 0; i < kCreditPlaces.size(); ++i)
    g.p.print_at(kCreditPlaces[i].row, kCreditPlaces[i].column, kCreditLines[i]);
}

void erase_title_marker(Game& g) { g.p.print_at(marker_row(g.ui.cursor_row), kTitleMarkerColumn, " "); }

}  // namespace

// Draws one block for each selectable colour on row 11, then reads keys until Space is pressed.
// Left or Right erases the arrow on row 12, steps the colour, wraps it and redraws the arrow in
// orange. Esc ends the program.
Scene choose_ui_colour(Game& g) {
  for (int k = kFirstColour; k <= kLastColour; ++k) {
    g.p.set_text_colour(k);
    g.p.print_at(11, colour_column(k), g.p.char_string(kFullBlock));
  }
  g.p.set_text_colour(kWhite);
  g.p.print_at(5, 5, "Please press ALT and ENTER on your keyboard to CHANGE SCREEN MODES.");
  g.p.print_at(6, 5, "        Fullscreen, 4:3 mode, with blurring is recommended!        ");
  g.p.print_at(15, 5, "Select colour with left/right keys and press SPACE bar to select.");

  g.ui.ui_colour = 3;
  while (g.ui.confirm_count <= 0) {
    const std::string key = g.p.poll_key();
    if (key == kKeyLeft || key == kKeyRight) {
      g.p.print_at(12, colour_column(g.ui.ui_colour), " ");
      // Left from colour 2 gives 1, which the check below turns into 15; Right from 15 gives 16,
      // which becomes 2.
      g.ui.ui_colour = store16(double(g.ui.ui_colour) + (key == kKeyLeft ? -1.0 : 1.0));
    } else if (key == kKeySpace) {
      g.ui.confirm_count = float(double(g.ui.confirm_count) + 1.0);
    } else if (key == kKeyEsc) {
      g.p.end_program();
    }
    if (g.ui.ui_colour < kFirstColour) g.ui.ui_colour = kLastColour;
    if (g.ui.ui_colour > kLastColour) g.ui.ui_colour = kFirstColour;
    g.p.set_text_colour(kOrangeColour);
    g.p.print_at(12, colour_column(g.ui.ui_colour), g.p.char_string(kUpArrow));
  }
  // Cleared so that the title loop, which tests the same counter, starts unconfirmed.
  g.ui.confirm_count = 0;
  return Scene::Title;
}

Scene title_screen(Game& g) {
  stop_all_music(g);
  g.p.loop_sound(g.sounds.mus_title);
  g.p.play_sound(g.sounds.snd_intro);

  g.p.set_screen_mode(g.p.create_image(640, 480));
  // A title picture still held from an earlier visit (the load chooser's
  // way back here) is released before the new one is loaded.
  g.p.free_image(g.title_image);
  g.title_image = g.p.load_image("data\\title.jpg");
  g.p.put_image(0, 0, g.title_image);

  g.ui.cursor_row = kFirstTitleRow;
  while (g.ui.confirm_count <= 0) {
    draw_title_menu(g);
    read_menu_key(g);
    if (g.ui.menu_step != 0) {
      erase_title_marker(g);
      // menu_step is scaled to two rows per entry; for example, step 1 on row 22 gives row 24.
      g.ui.cursor_row = float(double(g.ui.cursor_row) + 2.0 * double(g.ui.menu_step));
      g.ui.menu_step = 0;
    }
    wrap_marker(g.ui.cursor_row, kFirstTitleRow, kLastTitleRow);
  }
  g.ui.confirm_count = 0;

  const int row = marker_row(g.ui.cursor_row);
  if (row == kTitleEntries[0].row) {
    // The load chooser prints over this picture; a load releases the title
    // picture when play starts.
    erase_title_marker(g);
    return Scene::LoadGame;
  }
  // Every other choice leaves the title screen, so the picture is freed before that scene is
  // returned.
  g.p.free_image(g.title_image);
  for (const TitleEntry& entry : kTitleEntries)
    if (entry.row == row) return entry.road;
  // Reached only when the marker row matches no entry.
  return Scene::Credits;
}

}  // namespace fleet
