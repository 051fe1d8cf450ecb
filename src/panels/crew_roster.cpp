// The crew roster: the player moves crew between the jobs of the roster-costs
// box ten at a time. Each pass takes at most one key; leaving costs a turn.
#include <string>

#include "fleet/fleet.hpp"
#include "panels/panel_cells.hpp"
#include "panels/panels.hpp"

namespace fleet {

namespace {

constexpr int kMarkerColumn = 79;
constexpr int kMarkerGlyph = 0x11;
constexpr int kMarkerColour = 5;
constexpr int kFirstJobRow = 5;
constexpr int kLastJobRow = 26;  // the spies, below their header on row 25
constexpr int kRowStep = 2;
constexpr int kAssignCrewRow = 4;  // the command menu's own row for the roster
constexpr double kCrewStep = 10;

// Rows 24 and 25 hold no job (the spies' estimate and their header), so the
// marker steps over them; past either end it wraps round.
void fix_cursor_row(UiState& ui) {
  if (ui.cursor_row == 25) ui.cursor_row = 26;
  if (ui.cursor_row == 24) ui.cursor_row = 23;
  wrap_marker(ui.cursor_row, kFirstJobRow, kLastJobRow);
}

void draw_marker(Game& g) {
  g.p.set_text_cursor(marker_row(g.ui.cursor_row), kMarkerColumn);
  g.p.set_text_colour(kMarkerColour);
  g.p.print_text(g.p.char_string(kMarkerGlyph), true);
}

void erase_marker(Game& g) {
  g.p.set_text_colour(0);
  g.p.set_text_cursor(marker_row(g.ui.cursor_row), kMarkerColumn);
  g.p.print_text(" ", true);
}

void step_marker(Game& g, double rows) {
  erase_marker(g);
  g.ui.cursor_row = float(double(g.ui.cursor_row) + rows);
}

void add_request(float& request, double amount) { request = float(double(request) + amount); }

void read_roster_key(Game& g) {
  UiState& ui = g.ui;
  ui.key_roster = g.p.poll_key();
  const std::string& key = ui.key_roster;
  if (key == kKeyLeft) {
    add_request(ui.adjust_step, -1.0);
  } else if (key == kKeyRight) {
    // No crew is taken that is not free: free crew never goes below 0 here.
    if (g.counts.free_crew >= 10) add_request(ui.adjust_step, 1.0);
  } else if (key == kKeyUp) {
    step_marker(g, -kRowStep);
  } else if (key == kKeyDown) {
    step_marker(g, kRowStep);
  } else if (key == "r") {
    add_request(ui.roster_reset, 1.0);
  } else if (key == kKeySpace || key == kKeyEnter) {
    add_request(ui.roster_exit, 1.0);
  } else if (key == kKeyEsc) {
    g.p.end_program();
  }
}

// The command menu takes over on its "Assign Crew" row with that entry's
// help already shown, after a turn that costs one threat step less.
Scene leave_roster(Game& g) {
  UiState& ui = g.ui;
  ui.roster_exit = 0;
  print_menu_help(g, kAssignCrewRow);
  ui.adjust_step = 0;
  ui.menu_step = 0;
  erase_marker(g);
  ui.cursor_row = kAssignCrewRow;
  g.voyage.from_menu_exit = 1;
  return Scene::AdvanceTurn;
}

void change_job(Game& g) {
  UiState& ui = g.ui;
  const RosterJob* job = roster_job_at(ui.cursor_row);

  if (ui.roster_reset > 0) {
    ui.roster_reset = 0;
    if (job != nullptr) g.crew.*job->count = 0;
    refresh_status_panels(g);
  }
  if (ui.adjust_step > 0 && g.counts.free_crew >= 10) {
    if (job != nullptr && g.crew.*job->count <= job->cap) {
      float& count = g.crew.*job->count;
      count = float(double(count) + kCrewStep);
    }
    ui.adjust_step = 0;
  }
  if (ui.adjust_step < 0) {
    if (job != nullptr && g.crew.*job->count >= kCrewStep) {
      float& count = g.crew.*job->count;
      count = float(double(count) - kCrewStep);
    }
    ui.adjust_step = 0;
  }
}

}  // namespace

const RosterJob* roster_job_at(float cursor_row) {
  for (const RosterJob& job : kRosterRows)
    if (job.count != nullptr && cursor_row == static_cast<float>(job.row)) return &job;
  return nullptr;
}

Scene roster_screen(Game& g) {
  for (;;) {
    fix_cursor_row(g.ui);
    draw_marker(g);
    // Without a key the platform idles a frame here, so the roster waits
    // for the player without spinning.
    read_roster_key(g);
    if (g.ui.roster_exit > 0) return leave_roster(g);
    change_job(g);

    // Every pass shows the counts and estimates as they now stand.
    draw_roster_costs_panel(g);
    const RosterJob* job = roster_job_at(g.ui.cursor_row);
    // Just after a move the marker may stand on no job yet: the old text stays.
    show_help_text(g, job != nullptr ? &job->help : nullptr);
    g.ui.adjust_step = 0;
    draw_navigator_gauge(g);
  }
}

}  // namespace fleet
