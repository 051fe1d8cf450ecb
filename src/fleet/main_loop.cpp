// The command menu: one pass per key poll, its dispatch and the two commands
// carried out in place ("Tax the Fleet", "Scrap One Cruiser").
#include <array>
#include <string_view>

#include "combat/combat.hpp"
#include "events/events.hpp"
#include "fleet/fleet.hpp"
#include "panels/panels.hpp"

namespace fleet {

namespace {

// Entries are printed from text column 25 and the selection marker at column 46. The entries sit
// on the even rows 4 to 18, which is why move_marker steps by 2.
constexpr int kMenuColumn = 25;
constexpr int kMarkerColumn = 46;
constexpr int kMarkerGlyph = 0x11;

// Grey marks exactly the entries whose guard in command_dispatch would refuse them: low fuel, a
// small population, no cruisers, or enemy cruisers present. Red marks a threat above that entry's
// own threshold.
constexpr int kWhite = 15;
constexpr int kRed = 4;
constexpr int kGrey = 8;

void print_entry(Game& g, int colour, int row, std::string_view text) {
  g.p.set_text_colour(colour);
  g.p.set_text_cursor(row, kMenuColumn);
  g.p.print_text(text, true);
}

// The entries are drawn in this order, each colour worked out from the
// state of this pass, so a colour follows the state at once.
void draw_menu_entries(Game& g) {
  const int threat = g.voyage.enemy_approach;
  const bool no_cruisers = g.counts.cruisers <= 0;

  print_entry(g, kWhite, 18, "Save & Quit");
  print_entry(g, g.stats.fuel < 4 ? kGrey : kWhite, 14, "Jump to New System");

  const int late = threat > 18 ? kRed : kWhite;
  print_entry(g, late, 4, "Assign Crew");
  print_entry(g, late, 16, "Wait...");

  // Tax turns red above 8 whatever late holds, since late is red only above 18. Grey then
  // overrides, so with threat 12 the entry is red at population 2000 and grey at 900.
  int colour = threat > 8 ? kRed : late;
  if (g.counts.population <= 999) colour = kGrey;
  print_entry(g, colour, 10, "Tax the Fleet");

  colour = threat > 18 ? kRed : kWhite;
  if (no_cruisers) colour = kGrey;
  print_entry(g, colour, 12, "Scrap One Cruiser");

  colour = threat > 14 ? kRed : kWhite;
  if (no_cruisers) colour = kGrey;
  print_entry(g, colour, 6, "Mine Star System");

  colour = threat > 16 ? kRed : kWhite;
  if (no_cruisers || g.voyage.enemy_cruisers > 0) colour = kGrey;
  print_entry(g, colour, 8, "Hunt Nearby Zeth-Ul");
}

// One pixel per percent of progress; the red part always shows x = 13.
void draw_cruiser_building_bar(Game& g) {
  const double progress = g.counts.cruiser_progress;
  g.p.draw_line(12, 344, 114, 349, 15, LineKind::Box);
  // The interior spans x = 13 to 113, so progress is also the red width in pixels: at 28 the red
  // part covers 13 to 41 and the black part 42 to 113.
  g.p.draw_line(13, 345, progress + 13.0, 348, 12, LineKind::FilledBox);
  // The bar is redrawn over itself every pass, so this black fill is what removes red left from a
  // larger earlier progress, as after a tax halves it.
  g.p.draw_line(progress + 14.0, 345, 113, 348, 0, LineKind::FilledBox);
}

// Colour 0 erases the marker at the current row, as move_marker does. Colour 5 draws it, as
// main_loop does; restart_program and start_play set that palette entry to kOrange.
void draw_marker(Game& g, int colour) {
  g.p.set_text_cursor(marker_row(g.ui.cursor_row), kMarkerColumn);
  g.p.set_text_colour(colour);
  g.p.print_text(g.p.char_string(kMarkerGlyph), true);
}

// Zeroing menu_step makes one key press move the marker once. The old marker must be erased before
// cursor_row changes, because draw_marker finds its row from cursor_row.
void move_marker(Game& g, double rows) {
  g.ui.menu_step = 0;
  draw_marker(g, 0);
  g.ui.cursor_row = float(double(g.ui.cursor_row) + rows);
  show_menu_help(g);
}

// The rest of a pass that stays on the command screen. Two event stages
// and the end tests may leave for another screen.
Handover idle_path(Game& g) {
  crew_balance(g);
  if (Handover next = random_events(g)) return next;
  rescue_encounters(g);
  low_stat_warnings(g);
  if (Handover next = enemy_agent_events(g)) return next;
  return end_of_pass(g);
}

}  // namespace

int marker_row(float cursor_row) { return static_cast<int>(round_to_integer(cursor_row)); }

bool on_row(float cursor_row, int row) { return cursor_row == static_cast<float>(row); }

// A row out of range on either side wraps to the other end: with rows 4 to 18, a row of 2 becomes
// 18 and a row of 20 becomes 4.
void wrap_marker(float& cursor_row, int first_row, int last_row) {
  if (cursor_row < first_row) cursor_row = static_cast<float>(last_row);
  if (cursor_row > last_row) cursor_row = static_cast<float>(first_row);
}

// Keys are only counted here; the marker moves and commands run later in main_loop. Any other key,
// or none, leaves the counters unchanged.
void read_menu_key(Game& g) {
  const std::string key = g.p.poll_key();
  if (key == kKeyUp) {
    g.ui.menu_step = float(double(g.ui.menu_step) - 1.0);
  } else if (key == kKeyDown) {
    g.ui.menu_step = float(double(g.ui.menu_step) + 1.0);
  } else if (key == kKeySpace || key == kKeyEnter) {
    g.ui.confirm_count = float(double(g.ui.confirm_count) + 1.0);
  } else if (key == kKeyEsc) {
    g.p.end_program();
  }
}

Scene main_loop(Game& g) {
  for (;;) {
    recount_free_crew(g);
    draw_menu_entries(g);
    draw_cruiser_building_bar(g);
    draw_marker(g, 5);
    read_menu_key(g);

    // move_marker zeroes menu_step, so at most one of these two moves happens per pass.
    if (g.ui.menu_step < 0) move_marker(g, -2.0);
    if (g.ui.menu_step > 0) move_marker(g, 2.0);

    // Clearing the count before dispatching means one press runs one command. A command that stays
    // on this screen, such as scrap or a refused entry, still falls through to the idle path.
    if (g.ui.confirm_count > 0) {
      g.ui.confirm_count = 0;
      if (Handover next = command_dispatch(g)) return *next;
    }
    if (Handover next = idle_path(g)) return *next;
  }
}

Handover command_dispatch(Game& g) {
  const float row = g.ui.cursor_row;
  const bool has_cruisers = g.counts.cruisers > 0;

  // Assign Crew blanks the marker by hand with a space instead of calling draw_marker. It leaves
  // cursor_row at 5 and reaches Roster unless the star-map redraw hands over first.
  if (row == 4) {
    g.p.set_text_cursor(marker_row(row), kMarkerColumn);
    g.p.set_text_colour(0);
    g.p.print_text(" ", true);
    g.ui.cursor_row = 5;
    if (Handover next = draw_star_map(g)) return next;
    return Scene::Roster;
  }
  if (row == 6 && has_cruisers) {
    stop_all_music(g);
    g.p.loop_sound(g.sounds.mus_orbit);
    return Scene::Harvest;
  }
  if (row == 8 && has_cruisers && g.voyage.enemy_cruisers <= 0) {
    set_enemy_strength(g, StrengthRule::Hunt);
    stop_play_music(g);
    g.p.loop_sound(g.sounds.mus_battle);
    g.p.play_sound(g.sounds.snd_cleansing);
    return Scene::AttackScreen;
  }
  if (row == 10 && g.counts.population > 999) {
    tax_command(g);
    return Scene::AdvanceTurn;
  }
  // Scrapping takes no turn: the empty handover keeps the command screen, and main_loop runs the
  // idle path in the same pass.
  if (row == 12 && has_cruisers) {
    scrap_command(g);
    return std::nullopt;
  }
  if (row == 14 && g.stats.fuel >= 4) {
    g.ui.cursor_row = 7;
    stop_all_music(g);
    g.p.loop_sound(g.sounds.mus_hyper);
    return Scene::JumpMenu;
  }
  if (row == 16) return Scene::AdvanceTurn;
  if (row == 18) return Scene::SaveAndQuit;
  return std::nullopt;
}

// Five draws are taken, in the order food, water, fuel, minerals, population, and every gain uses
// values from before the cuts below. With a draw of 0.5, population 6000 and biohealth 69, food
// gains 5 + 6.667 + 6 = 17.667 and the population loses 5 + 40 + 2 = 47.
void tax_command(Game& g) {
  FleetStats& s = g.stats;
  FleetCounts& c = g.counts;
  // A fresh random fraction at each use, in the order of the steps.
  auto r = [&g] { return double(g.p.next_random()); };

  s.food = float(double(s.food) + 5.0 + double(c.population) / 900.0 + (floor_value(r() * 10.0) + 1.0));
  s.water = float(double(s.water) + 6.0 + double(s.fleet_condition) * 0.1 + double(s.biohealth) * 0.05 +
                  floor_value(r() * 2.0) + 1.0);
  s.fuel = float(double(s.fuel) + 3.0 + double(s.science) * 0.05 + double(c.cruisers) * 0.1 +
                 floor_value(r() * 4.0) + 1.0);
  s.minerals = float(double(s.minerals) + 12.0 + double(s.fleet_condition) * 0.1 + double(c.cruisers) * 0.5 +
                     floor_value(r() * 2.0) + 1.0);
  c.population =
      store16((double(c.population) - 5.0) - (floor_value(r() * (150.0 - double(s.biohealth))) + 2.0));
  // Fleet condition loses half of law's shortfall from 100: at law 78 it drops 11.
  s.fleet_condition = float(double(s.fleet_condition) - (100.0 - double(s.law_order)) * 0.5);
  if (s.law_order > 30) s.law_order = float(double(s.law_order) * 0.7);
  if (s.morale > 30) s.morale = float(double(s.morale) * 0.7);
  if (s.biohealth > 30) s.biohealth = float(double(s.biohealth) * 0.8);
  s.skills = float(double(s.skills) * 0.7);
  s.science = float(double(s.science) * 0.6);
  c.cruiser_progress = float(double(c.cruiser_progress) * 0.5);
  g.voyage.enemy_approach = store16(double(g.voyage.enemy_approach) + 10.0);
}

namespace {

struct FixedMarker {
  int row;
  int column;
  const char* text;
};

// What "Scrap One Cruiser" shows beside the panel, whatever the actual
// changes; the fleet-condition row keeps what it showed.
constexpr std::array<FixedMarker, 9> kScrapMarkers = {{
    {2, 17, "   "},
    {4, 17, "+1"},
    {6, 18, "+1"},
    {8, 18, " ?"},
    {12, 17, "-3"},
    {14, 17, "-1"},
    {16, 17, "+3"},
    {18, 17, "-1"},
    {20, 17, "+2"},
}};

}  // namespace

// Each line stores its value back before the next line runs, so later terms see the new values.
// From the new-game values (morale 35, skills 6, science 5, law 78, recycling 900), minerals gain
// 5 + 1.225 + 9 − 1.2 = 14.025 and fuel gains 1.5 + 0.07 = 1.57.
void scrap_command(Game& g) {
  FleetStats& s = g.stats;
  g.p.play_sound(g.sounds.snd_attack_h1);
  g.counts.cruisers = store16(double(g.counts.cruisers) - 1.0);
  g.p.draw_line(10, 370, 210, 430, 0, LineKind::FilledBox);
  recount_free_crew(g);

  s.morale = float(double(s.morale) - 3.0);
  s.skills = float(double(s.skills) + 3.0);
  s.science = float(double(s.science) + 2.0);
  s.biohealth = float(double(s.biohealth) - 0.5);
  s.law_order = float(double(s.law_order) - 1.0);
  s.fuel = float(double(s.fuel) + 1.5 + double(s.science) / 100.0);
  s.minerals = float(double(s.minerals) + 5.0);
  s.minerals = float(double(s.minerals) +
                     (double(s.morale) + double(s.skills) + double(s.science) + 1.0) / 200.0 * 5.0);
  s.minerals = float(double(s.minerals) + double(g.crew.job_recycling) / 500.0 * 5.0);
  s.minerals = float(double(s.minerals) - (101.0 - double(s.law_order)) / 100.0 * 5.0);
  s.water = float(double(s.water) + 1.35);
  g.voyage.enemy_approach = store16(double(g.voyage.enemy_approach) + 2.0);

  // The icon area is already clear, so the whole panel draws exactly what
  // its crew figure, count and icons alone would.
  draw_cruisers_panel(g);
  refresh_status_panels(g);

  g.p.set_text_colour(4);
  for (const FixedMarker& m : kScrapMarkers) {
    g.p.set_text_cursor(m.row, m.column);
    g.p.print_text(m.text, true);
  }

  // Switches to the danger loop only if the threat now exceeds 14 and the loop has not been
  // started before.
  start_danger_music_once(g);
}

}  // namespace fleet
