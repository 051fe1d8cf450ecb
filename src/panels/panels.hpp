// Screen frame, side panels, status refresh, roster-costs panel, crew roster.
#pragma once

#include "fleet/game.hpp"
#include "fleet/scene.hpp"

namespace fleet {

// population - 18 x cruisers - the eleven jobs, stored ties-to-even.
void recount_free_crew(Game& g);
// One pass of job cuts while free crew is negative. The crew balance takes
// 10 from navigation and spies (`balance` true), the refresh 50.
void cut_crew_deficit(Game& g, bool balance);

void refresh_status_panels(Game& g);
void draw_roster_costs_panel(Game& g);
void draw_cruiser_icons(Game& g);
void draw_cruisers_panel(Game& g);

void draw_screen_frame(Game& g);
Handover draw_star_map(Game& g);  // EnemyAmbush when the threat counter is 21 or more
void draw_threat_bar(Game& g);
void show_menu_help(Game& g);

Scene roster_screen(Game& g);

}  // namespace fleet
