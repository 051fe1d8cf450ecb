// The end of every battle: a radio quote, the outcome box with the salvage,
// the lost cruisers and the sacrificed crew, the after-effects; then the turn
// after a victory, the next ambush after a defeat, or game over.
#include <array>
#include <string>

#include "combat/combat.hpp"
#include "fleet/fleet.hpp"
#include "panels/panels.hpp"
#include "voyage/voyage.hpp"

namespace fleet {

namespace {

constexpr int kCrewPerCruiser = 18;
constexpr int kSpecks = 200;

// Row 6 of the box, 35 characters, with the outcome in its top border.
const std::string kVictoryTitle =
    "\xC9" + std::string(11, '\xCD') + " VICTORY! " + std::string(12, '\xCD') + "\xBB";
const std::string kDefeatTitle =
    "\xC9" + std::string(10, '\xCD') + " YOU LOSE! " + std::string(12, '\xCD') + "\xBB";

std::string truncated(float value) { return format_single(float(truncate_value(value))); }

void salvage(Game& g) {
  FleetStats& s = g.stats;
  GainReport& gains = g.gains;
  const double k = g.combat.enemy_kills;
  s.minerals = float(double(s.minerals) + 6.7 + k * 10.7);
  gains.gain_minerals = float(k * 10.7 + 6.7);
  s.fuel = float(double(s.fuel) + 2.0 + k * 2.9);
  // The launch's cost is already in, so this becomes the battle's net fuel.
  gains.gain_fuel = float(double(gains.gain_fuel) + 2.0 + k * 2.9);
  g.report.food_before = s.food;
  s.food = float(double(s.food) + 1.0 + (floor_value(double(g.p.next_random()) * 10.0) + 1.0) / 10.0 * k);
  gains.gain_food = float(double(s.food) - double(g.report.food_before));
  g.report.water_before = s.water;
  s.water = float(double(s.water) + 1.0 + floor_value(double(g.p.next_random()) * 5.0 * k));
  gains.gain_water = float(double(s.water) - double(g.report.water_before));
}

void outcome_figures(Game& g, bool victory) {
  const GainReport& gains = g.gains;
  const long long lost = gains.lost_cruisers;
  g.p.set_text_colour(g.ui.ui_colour);
  g.p.print_at(7, 24, " Zeth-Ul Salvage (" + g.p.char_string(glyph::kFuel) + " gross/net):");

  print_gain_line(g, ResultLine::Minerals, truncated(gains.gain_minerals) + " ");
  // A defeat salvages nothing: its net fuel is the launch's cost alone.
  const double gross = victory ? double(g.combat.enemy_kills) * 2.9 + 2.0 : 0.0;
  print_gain_line(g, ResultLine::Fuel,
                  " " + format_integer(g.p.to_integer_checked(gross)) + " " + "/" +
                      format_integer(g.p.to_integer_checked(gains.gain_fuel)) + " ");
  print_gain_line(g, ResultLine::Food, truncated(gains.gain_food) + " ");
  print_gain_line(g, ResultLine::Water, truncated(gains.gain_water) + " ");

  g.p.set_text_colour(g.ui.ui_colour);
  g.p.set_text_cursor(11, 24);
  g.p.print_items({" Lost Cruisers:", format_integer(lost) + " "});
  draw_lost_cruiser_icons(g);
  g.p.set_text_cursor(15, 24);
  g.p.print_items({" Sacrificed Crew:", format_integer(lost * kCrewPerCruiser) + " "});
  draw_crew_dots(g);
  scatter_black_specks(g, kSpecks);
}

void victory_after_effects(Game& g) {
  FleetStats& s = g.stats;
  const double k = g.combat.enemy_kills;
  const double n = g.gains.lost_cruisers;
  s.morale = float(double(s.morale) + 3.0 + 2.0 * k);
  s.morale = float(double(s.morale) - 2.0 * n);
  s.biohealth = float(double(s.biohealth) + 3.0 + k);
  s.law_order = float(double(s.law_order) + 2.0 + k);
  g.voyage.enemy_cruisers = 0;
  g.voyage.enemy_approach = store16(double(g.voyage.enemy_approach) + 1.0);
}

}  // namespace

Scene battle_end(Game& g) {
  CombatState& c = g.combat;
  GainReport& gains = g.gains;
  const bool victory = c.battle_lost == 0;

  stop_all_music(g);
  g.p.draw_path("TA0 S4");
  // Nothing in a battle raises the threat, so the map returns.
  if (Handover next = draw_star_map(g)) return *next;

  g.p.set_text_colour(10);
  g.p.print_at(24, 31, "  == COMM TRANSMISSIONS ==  ");
  if (victory) {
    print_radio_quote(g, 1);
    g.p.play_sound(g.sounds.snd_win);
  } else {
    print_radio_quote(g, 51);
    g.p.play_sound(g.sounds.snd_zeth2);
  }

  draw_results_frame(g);
  g.p.print_at(6, 23, victory ? kVictoryTitle : kDefeatTitle);

  if (victory) {
    salvage(g);
  } else {
    // The figures of this battle, not those of an earlier results box.
    gains.gain_minerals = 0;
    gains.gain_food = 0;
    gains.gain_water = 0;
  }
  outcome_figures(g, victory);

  const double k = c.enemy_kills;
  const double n = gains.lost_cruisers;
  g.stats.fleet_condition = float(double(g.stats.fleet_condition) * 0.9 - k);
  g.counts.population = store16(double(g.counts.population) - n * kCrewPerCruiser);
  if (g.counts.population <= 0) return Scene::GameOver;

  if (victory) victory_after_effects(g);

  c.committed_cruisers = 0;
  g.counts.cruisers = store16(double(g.counts.cruisers) - n);
  gains.lost_cruisers = 0;
  c.enemy_kills = 0;
  gains.gain_fuel = 0;

  g.p.set_text_cursor(19, 24);
  g.p.print_text("Hit enter to return", false);
  g.ui.enter_reply = g.p.input_line_text();
  g.ui.cursor_row = 4;

  if (!victory) {
    stop_play_music(g);
    g.p.stop_sound(g.sounds.snd_zeth2);
    c.battle_lost = 0;
    return Scene::EnemyAmbush;
  }
  g.p.stop_sound(g.sounds.snd_zeth2);
  loop_travel_music(g);
  return Scene::AdvanceTurn;
}

}  // namespace fleet
