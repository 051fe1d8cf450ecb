// Fleet state, start-up, command menu, idle pass, turn simulation and turn end.
#pragma once

#include "fleet/game.hpp"
#include "fleet/scene.hpp"

namespace fleet {

// ---- start-up, sound bank, new game, start of play ----
void program_start(Game& g);      // zero state, 16-colour page, full screen
Scene restart_program(Game& g);   // -> ChooseColour
void open_sounds(Game& g);
Scene set_initial_state(Game& g); // -> StartPlay
Scene start_play(Game& g);        // -> MainLoop (or the ambush)
void stop_play_music(Game& g);
void stop_all_music(Game& g);
void set_home_planets(Game& g);

// ---- command menu ----
Scene main_loop(Game& g);         // passes until a command leaves the screen
Handover command_dispatch(Game& g);
void tax_command(Game& g);
void scrap_command(Game& g);

// ---- idle pass ----
void crew_balance(Game& g);
float navigator_gauge_y(const Game& g);  // the gauge formula with both limits
void draw_navigator_gauge(Game& g);      // computes gauge_y and draws both boxes
Handover end_of_pass(Game& g);           // GameOver, Win, or nullopt (next pass)

// ---- turn ----
Scene advance_turn(Game& g);      // the whole turn update
void turn_simulation(Game& g);    // steps 1..15 and the closing condition check
void print_turn_report(Game& g);
void event_rolls(Game& g);        // step 16
Scene turn_end(Game& g);          // frame patch, star map, specks, harvest resume, music

}  // namespace fleet
