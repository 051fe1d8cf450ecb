// Fleet state, start-up, command menu, idle pass, turn simulation and turn end.
#pragma once

#include "fleet/game.hpp"
#include "fleet/scene.hpp"

namespace fleet {

// Palette entry 5 as 6-bit red 63, green 40, blue 0: the orange of every
// menu marker.
inline constexpr long kOrange = 10303;

// ---- start-up, sound bank, new game, start of play ----
void program_start(Game& g);     // zero state, 16-colour page, full screen
Scene restart_program(Game& g);  // -> ChooseColour
void open_sounds(Game& g);
Scene set_initial_state(Game& g);  // -> StartPlay
Scene start_play(Game& g);         // -> MainLoop (or the ambush)
void stop_play_music(Game& g);
void stop_all_music(Game& g);
// The danger loop starts once when the enemy is near (threat above 14) and
// stays until hyperspace travel clears `danger_music_on`.
void start_danger_music_once(Game& g);
// Back from a screen of its own: the danger loop when the enemy is near
// (threat above 14), the space loop otherwise.
void loop_travel_music(Game& g);
void set_home_planets(Game& g);

// ---- command menu ----
Scene main_loop(Game& g);  // passes until a command leaves the screen
Handover command_dispatch(Game& g);
void tax_command(Game& g);
void scrap_command(Game& g);
// The keys of a menu that moves with Up/Down: Up and Down request a step of
// the marker (`menu_step`), Space and Enter confirm (`confirm_count`), Esc
// ends the program; other keys do nothing.
void read_menu_key(Game& g);
// A marker row (single precision) as a text row.
int marker_row(float cursor_row);
// Whether the marker stands on text row `row`.
bool on_row(float cursor_row, int row);
// A marker moved before the first row of its menu comes round to the last,
// and one moved past the last to the first.
void wrap_marker(float& cursor_row, int first_row, int last_row);

// ---- idle pass ----
void crew_balance(Game& g);
float navigator_gauge_y(const Game& g);  // the gauge formula with both limits
void draw_navigator_gauge(Game& g);      // computes gauge_y and draws both boxes
Handover end_of_pass(Game& g);           // GameOver, Win, or nullopt (next pass)

// ---- turn ----
Scene advance_turn(Game& g);  // the whole turn update
void turn_simulation(Game& g);
// The share of food, water and minerals consumption that recycling and
// science do not save.
float usage_factor_for(const Game& g);  // steps 1..15 and the closing condition check
void print_turn_report(Game& g);
void event_rolls(Game& g);  // step 16
// The ten values of the Resources/Stats panel added in panel order in
// double, stored once in single precision.
float stat_total_of(const FleetStats& s);
Scene turn_end(Game& g);  // frame patch, star map, specks, harvest resume, music

}  // namespace fleet
