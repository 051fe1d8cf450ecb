// The attack screen that opens every battle, and its command menu: how many
// cruisers to commit (each costs fuel), then fight by hand, let the dice
// decide, or run to the jump menu.
#include <algorithm>
#include <array>
#include <string>

#include "combat/combat.hpp"
#include "fleet/fleet.hpp"
#include "panels/panels.hpp"

namespace fleet {

namespace {

constexpr int kBoxRow = 6;
constexpr int kBoxColumn = 23;
constexpr int kMarkerColumn = 26;
constexpr int kManualRow = 15;
constexpr int kAutoRow = 16;
constexpr int kRunRow = 17;
constexpr int kJumpMenuFirstRow = 7;

// Rows 6 to 18 at column 23, 36 characters each.
constexpr std::array<const char*, 13> kCommandBox = {
    "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB",
    "\xBA     Cruiser Combat Screen        \xBA",
    "\xBA  (issue attack commands ENT/SPC) \xBA",
    "\xBA                                  \xBA",
    "\xBA        Zeth-Ul have attacked     \xBA",
    "\xBA                                  \xBA",
    "\xBA        Cruisers will engage      \xBA",
    "\xBA       Or will the fleet run?     \xBA",
    "\xBA                                  \xBA",
    "\xBA   +Cruisers & Manual     (L/R)   \xBA",
    "\xBA   +Cruisers & Auto       (L/R)   \xBA",
    "\xBA    Run from combat               \xBA",
    "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC",
};

constexpr const char* kEnemyIcon = "C8 e2 r3 f2 d1 g2 d2 f1 d1 g2 l h2 u e1 u2 h2 u br3 c4 drul";
constexpr const char* kCommittedIcon = "c11 r1 c12 h1 g1 f1 d1 l1 c12 d2 br2 c12 u2";

double launch_cost(const Game& g) { return double(g.combat.committed_cruisers) * double(g.fuel_per_cruiser); }

// Both icon groups: the enemy's and the committed cruisers.
void erase_icon_area(Game& g) { g.p.draw_line(231, 360, 465, 436, 0, LineKind::FilledBox); }

void draw_enemy_icons(Game& g) {
  for (int ship = 1; ship <= g.voyage.enemy_cruisers; ++ship) {
    const double x = floor_value(double(g.p.next_random()) * 81.0) + 377.0;
    const double y = floor_value(double(g.p.next_random()) * 65.0) + 362.0;
    g.p.plot_point(x, y);
    g.p.draw_path(kEnemyIcon);
  }
}

// Thirteen to a row, rows 10 pixels apart.
void draw_committed_icons(Game& g) {
  UiState& ui = g.ui;
  ui.icon_x = 240;
  ui.icon_y = 365;
  for (int ship = 1; ship <= g.combat.committed_cruisers; ++ship) {
    g.p.plot_point(ui.icon_x, ui.icon_y);
    g.p.draw_path(kCommittedIcon);
    ui.icon_x = float(double(ui.icon_x) + 5.0);
    if (ui.icon_x > 300) {
      ui.icon_x = 240;
      ui.icon_y = float(double(ui.icon_y) + 10.0);
    }
  }
}

Handover open_attack_screen(Game& g) {
  g.p.set_text_cursor(24, 31);
  g.p.print_text(std::string(28, ' '), true);

  // The committed count stays: after running away the next battle starts
  // with it.
  g.combat.transmission_id = 0;
  g.combat.power_balance = 50;
  g.gains.lost_cruisers = 0;
  g.combat.enemy_kills = 0;
  if (Handover next = combat_step_update(g)) return next;

  g.p.set_text_colour(4);
  g.p.print_at(3, 38, "You will be cleansed ");
  g.p.print_at(4, 38, "Make whatever rituals");
  g.p.print_at(5, 38, "your species requires");
  g.p.set_text_colour(g.ui.ui_colour);
  g.p.print_at(21, 32, "Power Balance");
  g.p.wait_seconds(4);

  g.p.set_text_colour(g.ui.ui_colour);
  for (size_t i = 0; i < kCommandBox.size(); ++i) g.p.print_at(kBoxRow + int(i), kBoxColumn, kCommandBox[i]);
  g.p.set_text_colour(5);
  g.p.print_at(10, 26, format_integer(g.voyage.enemy_cruisers) + " ");
  g.ui.cursor_row = kManualRow;
  draw_enemy_icons(g);
  return std::nullopt;
}

void read_combat_key(Game& g) {
  UiState& ui = g.ui;
  ui.key_combat = g.p.poll_key();
  const std::string& key = ui.key_combat;
  const bool count_row = ui.cursor_row < kRunRow;
  if (key == kKeyLeft) {
    if (count_row && g.combat.committed_cruisers > 0) ui.adjust_step = float(double(ui.adjust_step) - 1.0);
  } else if (key == kKeyRight) {
    // The fuel test looks at the count before the step, so the last cruiser
    // added may be one whose fuel is not covered.
    if (count_row && g.combat.committed_cruisers < g.counts.cruisers &&
        double(g.stats.fuel) >= launch_cost(g))
      ui.adjust_step = float(double(ui.adjust_step) + 1.0);
  } else if (key == kKeyUp || key == kKeyDown) {
    g.p.set_text_colour(0);
    g.p.print_at(marker_row(ui.cursor_row), kMarkerColumn, " ");
    ui.cursor_row = float(double(ui.cursor_row) + (key == kKeyUp ? -1.0 : 1.0));
  } else if (key == kKeySpace || key == kKeyEnter) {
    ui.confirm_count = float(double(ui.confirm_count) + 1.0);
  } else if (key == kKeyEsc) {
    g.p.end_program();
  }
}

void combat_menu_pass(Game& g) {
  UiState& ui = g.ui;
  CombatState& c = g.combat;
  g.p.set_text_colour(5);
  g.p.print_at(marker_row(ui.cursor_row), kMarkerColumn, ">");
  g.p.print_at(12, 26, format_integer(c.committed_cruisers) + "  ");
  g.p.set_text_cursor(27, 40);
  g.p.print_items(
      {g.p.char_string(glyph::kFuel), ":", format_integer(g.p.to_integer_checked(launch_cost(g))) + " "});
  g.p.set_text_colour(ui.ui_colour);
  g.p.print_at(24, 40, "Victory%");
  g.p.set_text_colour(4);
  g.p.set_text_cursor(25, 40);
  g.p.print_items({format_single(victory_figure(g, false)) + " ", "%   "});

  read_combat_key(g);

  wrap_marker(ui.cursor_row, kManualRow, kRunRow);

  if (ui.adjust_step > 0) {
    ui.adjust_step = 0;
    c.committed_cruisers = store16(double(c.committed_cruisers) + 1.0);
    draw_committed_icons(g);
  }
  if (ui.adjust_step < 0) {
    ui.adjust_step = 0;
    c.committed_cruisers = store16(double(c.committed_cruisers) - 1.0);
    g.p.draw_line(235, 361, 310, 435, 0, LineKind::FilledBox);
    draw_committed_icons(g);
  }
}

Scene run_from_combat(Game& g) {
  g.ui.cursor_row = kJumpMenuFirstRow;
  g.voyage.enemy_approach = 19;
  g.stats.morale = float(double(g.stats.morale) * 0.65);
  erase_icon_area(g);
  stop_play_music(g);
  g.p.stop_sound(g.sounds.mus_battle);
  g.p.stop_sound(g.sounds.snd_cleansing);
  g.p.loop_sound(g.sounds.mus_hyper);
  return Scene::JumpMenu;
}

void pay_for_launch(Game& g) {
  const double cost = launch_cost(g);
  g.stats.fuel = float(double(g.stats.fuel) - cost);
  // The battle's net fuel starts from the launch's cost.
  g.gains.gain_fuel = float(-cost);
}

void cap_committed(Game& g) {
  if (g.combat.committed_cruisers > g.counts.cruisers) g.combat.committed_cruisers = g.counts.cruisers;
}

Handover combat_dispatch(Game& g) {
  const float row = g.ui.cursor_row;
  if (on_row(row, kRunRow)) return run_from_combat(g);

  // A launch needs a cruiser to send: the count as it would be capped at
  // the fleet's cruisers. Without one nothing happens and the count stays.
  if (std::min(g.combat.committed_cruisers, g.counts.cruisers) <= 0) return std::nullopt;

  if (on_row(row, kManualRow)) {
    erase_icon_area(g);
    cap_committed(g);
    if (Handover next = combat_step_update(g)) return next;
    pay_for_launch(g);
    return Scene::TransmissionChain;
  }
  if (on_row(row, kAutoRow)) {
    cap_committed(g);
    erase_icon_area(g);
    refresh_status_panels(g);
    if (Handover next = combat_step_update(g)) return next;
    pay_for_launch(g);
    return Scene::AutoBattle;
  }
  return std::nullopt;
}

}  // namespace

float victory_figure(const Game& g, bool automatic) {
  double divisor = 100.0 * double(g.voyage.enemy_cruisers);
  if (automatic) divisor += 1.0;
  // With no enemy cruiser counted the figure is taken as the automatic
  // battle would take it, never divided by zero.
  if (divisor == 0) divisor = 1;
  return float(truncate_value(fleet_strength(g) / divisor * 50.0));
}

Scene attack_screen(Game& g) {
  if (Handover next = open_attack_screen(g)) return *next;
  for (;;) {
    combat_menu_pass(g);
    if (g.ui.confirm_count > 0) {
      g.ui.confirm_count = 0;
      if (Handover next = combat_dispatch(g)) return *next;
    }
  }
}

}  // namespace fleet
