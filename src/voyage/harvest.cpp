// "Mine Star System": the harvest screen with its view of the system, the
// choice of resource and cruisers, and what a harvest brings and costs.
#include <array>
#include <string>

#include "fleet/fleet.hpp"
#include "panels/panels.hpp"
#include "voyage/voyage.hpp"

namespace fleet {

namespace {

constexpr int kFirstResourceRow = 15;
constexpr int kMenuRow = 19;
constexpr int kGlyphColumn = 32;
constexpr int kMarkerColumn = 30;
constexpr uint8_t kMarkerGlyph = 0x10;
constexpr int16_t kMarkerColour = 5;
constexpr int16_t kNotOffered = 15;
constexpr int kCrewPerCruiser = 18;

// The colour of each resource row, in the order of kResourceLooks; the
// resolution reads back from them whether a resource is offered.
constexpr std::array<int16_t UiState::*, 4> kRowColours{
    &UiState::harvest_colour_minerals,
    &UiState::harvest_colour_fuel,
    &UiState::harvest_colour_food,
    &UiState::harvest_colour_water,
};

// What a harvest of n cruisers at yield factor f brings in. `r` is a fresh
// random fraction, drawn only by the harvests that use one.
struct HarvestResource {
  int row;
  int16_t UiState::*colour;
  int16_t needed_colour;
  float GainReport::*gain;
  float FleetStats::*stock;
  bool draws_fraction;
  double (*formula)(double r, double f, double n, const FleetStats& st);
};

const std::array<HarvestResource, 4> kHarvests{{
    {15, &UiState::harvest_colour_minerals, 7, &GainReport::gain_minerals, &FleetStats::minerals, true,
     [](double r, double f, double n, const FleetStats& st) {
       return floor_value(r * f * 10.0) + f * 3.0 * n + static_cast<double>(st.skills) * 0.35;
     }},
    {16, &UiState::harvest_colour_fuel, 5, &GainReport::gain_fuel, &FleetStats::fuel, false,
     [](double, double f, double n, const FleetStats& st) {
       return f * n + 3.0 + static_cast<double>(st.science) * 0.1;
     }},
    {17, &UiState::harvest_colour_food, 10, &GainReport::gain_food, &FleetStats::food, true,
     [](double r, double f, double n, const FleetStats&) { return floor_value(r * f * 11.0) + 3.0 + f * n; }},
    {18, &UiState::harvest_colour_water, 9, &GainReport::gain_water, &FleetStats::water, false,
     [](double, double f, double n, const FleetStats&) { return f * 3.6 * n; }},
}};

float add(float value, double change) { return static_cast<float>(static_cast<double>(value) + change); }

// The fuel n cruisers need: the product of the stored single 0.35, in double.
double fuel_needed(const Game& g) {
  return static_cast<double>(g.voyage.harvest_cruisers) * static_cast<double>(g.fuel_per_cruiser);
}

void draw_danger_bar(Game& g, int colour) {
  g.p.draw_line(364, 101, 364.0 + danger_score(g, g.voyage.gate), 106, colour, LineKind::FilledBox);
}

void draw_labels(Game& g, const SystemRecord& system) {
  Platform& p = g.p;
  p.set_text_colour(14);
  p.print_at(13, kGlyphColumn, "Yield: " + system.yield);

  for (std::size_t i = 0; i < kResourceLooks.size(); ++i) {
    const ResourceLook& look = kResourceLooks[i];
    int16_t& colour = g.ui.*kRowColours[i];
    colour = resource_available(look.resource, system.resource_code) ? look.colour : kNotOffered;
    p.set_text_colour(colour);
    p.print_at(kFirstResourceRow + static_cast<int>(i), kGlyphColumn, p.char_string(look.glyph));
  }

  p.set_text_colour(g.ui.ui_colour);
  p.print_at(kMenuRow, kGlyphColumn, "Menu");
  p.print_at(20, 28, "(Only one resource at a time!)");
  p.print_at(15, 47, "Cruisers:");
  p.print_at(5, 35, "(Not to scale)");

  p.set_text_colour(4);
  p.print_at(7, 38, "Dangers:");
  p.draw_line(363, 100, 464, 107, 9, LineKind::Box);
  draw_danger_bar(g, 4);

  p.set_text_colour(10);
  p.print_at(24, 31, "Select available resource  ");
  p.print_at(25, 31, "and cruisers to harvest it.");
  p.print_at(26, 31, "More ships can gather more,");
  p.print_at(27, 31, "but risk being destroyed.  ");
}

void erase_marker(Game& g) {
  g.p.set_text_colour(0);
  g.p.print_at(marker_row(g.ui.cursor_row), kMarkerColumn, " ");
}

// One pass of the key loop without its confirm: marker, count, fuel line,
// danger bar, one key, the wrap.
void harvest_pass(Game& g) {
  Platform& p = g.p;
  UiState& ui = g.ui;
  Voyage& v = g.voyage;

  p.set_text_colour(kMarkerColour);
  p.print_at(marker_row(ui.cursor_row), kMarkerColumn, p.char_string(kMarkerGlyph));
  p.set_text_colour(ui.ui_colour);
  p.print_at(15, 56, format_integer(v.harvest_cruisers) + " ");
  p.set_text_colour(5);
  p.set_text_cursor(16, 47);
  p.print_items({"Fuel:", format_single(static_cast<float>(truncate_value(fuel_needed(g)))) + " ", "   "});
  p.set_text_colour(g.stats.fuel < fuel_needed(g) ? 4 : 0);
  p.print_at(17, 48, "(Fuel Low)");
  draw_danger_bar(g, v.harvest_cruisers > 2 ? 4 : 0);

  const std::string key = p.poll_key();
  if (key == kKeyLeft) {
    if (v.harvest_cruisers > 0) v.harvest_cruisers = store16(v.harvest_cruisers - 1.0);
  } else if (key == kKeyRight) {
    if (v.harvest_cruisers < g.counts.cruisers && g.yield_factor > 0)
      v.harvest_cruisers = store16(v.harvest_cruisers + 1.0);
  } else if (key == kKeyUp) {
    erase_marker(g);
    ui.cursor_row = add(ui.cursor_row, -1.0);
  } else if (key == kKeyDown) {
    erase_marker(g);
    ui.cursor_row = add(ui.cursor_row, 1.0);
  } else if (key == kKeySpace || key == kKeyEnter) {
    ui.confirm_count = add(ui.confirm_count, 1.0);
  } else if (key == kKeyEsc) {
    p.end_program();
  }

  wrap_marker(ui.cursor_row, kFirstResourceRow, kMenuRow);
}

Scene leave_for_menu(Game& g) {
  stop_play_music(g);
  loop_travel_music(g);
  g.ui.cursor_row = 6;
  g.voyage.harvest_cruisers = 0;
  g.voyage.from_menu_exit = 1;
  return Scene::AdvanceTurn;
}

// The cruisers fly out: each but one may be lost to the system's dangers,
// and every one sent burns its fuel.
void harvest_loss_rounds(Game& g) {
  const int n = g.voyage.harvest_cruisers;
  const float danger = danger_score(g, g.voyage.gate);
  for (int test = 1; test < n; ++test) {
    const double r = g.p.next_random();
    const auto threshold =
        static_cast<float>(floor_value(r * 110.0) + static_cast<double>(g.stats.skills) * 0.2 +
                           static_cast<double>(g.stats.fleet_condition) * 0.2);
    if (n > 2 && danger > threshold) {
      g.counts.cruisers = store16(g.counts.cruisers - 1.0);
      g.counts.population = store16(g.counts.population - static_cast<double>(kCrewPerCruiser));
      g.gains.lost_cruisers = store16(g.gains.lost_cruisers + 1.0);
    }
  }
  for (int cruiser = 0; cruiser < n; ++cruiser)
    g.stats.fuel = add(g.stats.fuel, -static_cast<double>(g.fuel_per_cruiser));
  refresh_status_panels(g);
}

void harvest_results(Game& g) {
  results_box(g);
  g.gains.lost_cruisers = 0;
  g.voyage.enemy_approach = store16(g.voyage.enemy_approach + 3.0);
  g.stats.morale = add(g.stats.morale, 3.3);
  g.stats.law_order = add(g.stats.law_order, 2.5);

  const int gate = g.voyage.gate;
  if (g.p.check_subscript(gate, 0, kSystemTableSize - 1)) {
    std::string& level = g.systems.system_yield[static_cast<std::size_t>(gate)];
    level = yield_step_down(level);
  }

  g.p.set_text_cursor(19, 24);
  g.p.print_text("Hit enter to return", false);
  g.ui.enter_reply = g.p.input_line_text();
}

}  // namespace

void system_view(Game& g) {
  Platform& p = g.p;
  const SystemRecord system = system_at(g, g.voyage.gate);

  // The star's right half; the two lines close it so the fill stays inside.
  p.draw_circle(168, 160, 150, 15, 4.7316667, 1.5772222, 5);
  p.draw_line(168, 10, 168, 310, 15);
  p.draw_line(168, 310, 170, 307, 15);
  p.flood_fill(175, 160, system.star_colour, 15);

  const int n = system.planets;
  const Planet& planets = g.planets;
  for (int i = 1; i <= n; ++i) {
    // A catalogue with more planets than the table holds is reported once.
    if (!p.check_subscript(i, 0, kPlanetTableSize - 1)) break;
    const int px = 190 + i * (57 - 3 * n);
    const int radius = planets.planet_radius[static_cast<std::size_t>(i)];
    p.draw_circle(px, 150, radius, 15);
    p.flood_fill(px, 150, planets.planet_colour[static_cast<std::size_t>(i)], 15);

    // The ring goes by planet 4's colour, whichever planet wears it.
    if (i == 6 && radius > 9 && planets.planet_colour[4] <= 4) {
      p.draw_line(px + 17, 134, px - 19, 170, 15);
      p.draw_line(px + 18, 134, px - 18, 170, 15);
    }

    for (int speck = 0; speck < 5; ++speck) {
      if (radius <= 3) continue;
      const double r = p.next_random();
      const double r_y = p.next_random();
      const double r_x = p.next_random();
      const double two_r = 2.0 * radius;
      p.draw_circle(px + floor_value(r_x * two_r) - radius, 150.0 + floor_value(r_y * two_r) - radius,
                    floor_value(r * 2.0), 15);
    }
  }
}

Scene harvest_screen(Game& g) {
  if (Handover ambush = draw_star_map(g)) return *ambush;
  g.voyage.harvest_cruisers = 0;
  g.ui.cursor_row = kFirstResourceRow;

  const SystemRecord system = system_at(g, g.voyage.gate);
  draw_labels(g, system);
  system_view(g);
  // A level outside the six keeps the factor of the last harvest screen.
  if (const auto factor = yield_factor_of(system.yield)) g.yield_factor = static_cast<float>(*factor);
  GainReport& gains = g.gains;
  gains.gain_minerals = gains.gain_fuel = gains.gain_food = gains.gain_water = 0;

  return harvest_input_loop(g);
}

Scene harvest_input_loop(Game& g) {
  for (;;) {
    harvest_pass(g);
    if (!(g.ui.confirm_count > 0)) continue;
    g.ui.confirm_count = 0;
    if (on_row(g.ui.cursor_row, kMenuRow)) return leave_for_menu(g);
    if (g.stats.fuel >= fuel_needed(g)) {
      if (Handover next = harvest_resolution(g)) return *next;
    }
  }
}

Handover harvest_resolution(Game& g) {
  const int n = g.voyage.harvest_cruisers;
  const HarvestResource* chosen = nullptr;
  for (const auto& h : kHarvests) {
    if (on_row(g.ui.cursor_row, h.row) && g.ui.*h.colour == h.needed_colour && n > 0) {
      chosen = &h;
      break;
    }
  }
  if (chosen == nullptr) return std::nullopt;

  const double r = chosen->draws_fraction ? static_cast<double>(g.p.next_random()) : 0.0;
  float& gain = g.gains.*chosen->gain;
  gain = static_cast<float>(chosen->formula(r, g.yield_factor, n, g.stats));
  float& stock = g.stats.*chosen->stock;
  stock = add(stock, gain);

  g.p.play_sound(g.sounds.snd_attack1);
  // The harvest screen's own star map already met the ambush, so this one
  // returns; should it not, the ambush still takes over.
  if (Handover ambush = draw_star_map(g)) return ambush;
  harvest_loss_rounds(g);
  harvest_results(g);
  return Scene::AdvanceTurn;
}

}  // namespace fleet
