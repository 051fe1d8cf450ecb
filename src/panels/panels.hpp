// Screen frame, side panels, status refresh, roster-costs panel, crew roster.
#pragma once

#include <array>
#include <string_view>

#include "fleet/game.hpp"
#include "fleet/scene.hpp"

namespace fleet {

// population - 18 x cruisers - the eleven jobs, stored ties-to-even.
void recount_free_crew(Game& g);
// One pass of job cuts while free crew is negative. The crew balance takes
// 10 from navigation and spies (`balance` true), the refresh 50.
void cut_crew_deficit(Game& g, bool balance);

// A fleet of 90 cruisers builds no more: above 89 the count becomes 90 and
// the builders and their progress go.
void cap_cruisers(Game& g);
// A cruiser the population cannot crew is given up (one per check) and the
// icons are redrawn. True when one was.
bool drop_uncrewed_cruiser(Game& g);

void refresh_status_panels(Game& g);
void draw_roster_costs_panel(Game& g);
void draw_cruiser_icons(Game& g);
void draw_cruisers_panel(Game& g);

void draw_screen_frame(Game& g);
Handover draw_star_map(Game& g);  // EnemyAmbush when the threat counter is 21 or more
void draw_threat_bar(Game& g);
void show_menu_help(Game& g);
// The help text of the command-menu entry on `menu_row` (nothing for a row
// without an entry), in the help box.
void print_menu_help(Game& g, float menu_row);
// Four lines of 27 characters, each covering a whole row of the help box.
using HelpLines = std::array<std::string_view, 4>;
// Sets the help colour, then prints `lines`, when given, in the help box;
// without lines the box keeps its text.
void show_help_text(Game& g, const HelpLines* lines);
// `count` black specks of radius 1 anywhere on the screen, the y of each
// drawn before its x.
void scatter_black_specks(Game& g, int count);

// The crew roster: runs its passes until Space or Enter leaves it for a
// turn (AdvanceTurn); Esc ends the program.
Scene roster_screen(Game& g);

}  // namespace fleet
