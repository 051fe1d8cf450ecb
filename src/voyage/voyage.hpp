// Star-system catalogue, harvesting, jump menu, jump and hyperspace.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fleet/game.hpp"
#include "fleet/scene.hpp"

namespace fleet {

void load_star_systems(Game& g);

// One record of the catalogue, read out of the five tables.
struct SystemRecord {
  std::string name;
  int16_t planets = 0;
  int16_t resource_code = 0;
  int16_t star_colour = 0;
  std::string yield;
};
// Record `index` of the tables (0..105). Any other index is error 9 and gives
// an empty record; nothing outside the tables is ever read.
SystemRecord system_at(Game& g, long index);
// A system along the fleet's course: numbers past the tables are empty
// space like the systems after 100, without an error (a battle fled at gate
// 102 or 103 can look up to 107). Below 0 it is system_at's error 9.
SystemRecord system_on_course(Game& g, long number);

enum class Resource { Minerals, Fuel, Food, Water };
bool resource_available(Resource resource, int code);
// How a resource is shown: its glyph and the colour when the system offers it.
struct ResourceLook {
  Resource resource;
  uint8_t glyph;
  int16_t colour;
};
// Minerals, fuel, food, water, in the order the screens show them.
extern const std::array<ResourceLook, 4> kResourceLooks;
float danger_score(Game& g, int system);
float danger_score(const SystemRecord& system);
// The yield factor of a level text (exact comparison); nullopt for none.
std::optional<double> yield_factor_of(std::string_view level);
// The level a harvest leaves behind; other texts stay as they are.
std::string yield_step_down(std::string_view level);

// Set-up, then the key loop; ends in the turn update ("Menu" or a harvest)
// or the ambush of the star-map drawing.
Scene harvest_screen(Game& g);
// The star's right half and the planets with their rings and surface specks.
void system_view(Game& g);
Scene harvest_input_loop(Game& g);
// The confirmed row's harvest, its losses, fuel and results, then the turn
// update. nullopt: the row offers nothing or no cruiser is chosen.
Handover harvest_resolution(Game& g);

// The results box of a harvest: its frame, heading, the four gain lines (the
// fuel line net of the fuel the `harvest_cruisers` burnt), the lost cruisers
// with their icons and the sacrificed crew with their dots, all from
// `g.gains`; it leaves the pens `result_x`/`result_y` after the last dot.
// `lost_cruisers` is left as it is.
void results_box(Game& g);
// The pieces of the box, for the battle outcome's salvage box: the frame in
// `ui_colour` (column 23, rows 6 to 18); one gain line, its glyph then
// `figures`, in the resource's colour and place; the icons of the lost
// cruisers from (195, 185), 25 a row; one dot per sacrificed crew member
// from (187, 245), 130 a row.
enum class ResultLine { Minerals, Fuel, Food, Water };
void draw_results_frame(Game& g);
void print_gain_line(Game& g, ResultLine line, const std::string& figures);
void draw_lost_cruiser_icons(Game& g);
void draw_crew_dots(Game& g);
// Set-up and key loop; ends in a jump (Hyperspace), "Main Menu" (AdvanceTurn)
// or the ambush of the first star-map drawing.
Scene jump_menu(Game& g);
// The destination under the marker, when the fuel pays for it: the jump's
// effects and the dissolve, then Hyperspace. nullopt: nothing happened.
Handover jump_execution(Game& g);
Scene hyperspace_travel(Game& g);

}  // namespace fleet
