#include "fleet/state_json.hpp"

#include <cmath>
#include <cstdio>
#include <string_view>
#include <type_traits>

#include "fleet/cp437_text.hpp"

namespace fleet {

namespace {

class FlatJson {
 public:
  template <typename T>
  void value(std::string_view key, const T& v) {
    start(key);
    write(v);
  }

  template <typename T, size_t N>
  void value(std::string_view key, const std::array<T, N>& table) {
    start(key);
    out_ += '[';
    for (size_t i = 0; i < N; ++i) {
      if (i > 0) out_ += ", ";
      write(table[i]);
    }
    out_ += ']';
  }

  std::string finish() {
    out_ += "\n}\n";
    return std::move(out_);
  }

 private:
  void start(std::string_view key) {
    out_ += first_ ? "{\n  " : ",\n  ";
    first_ = false;
    write_text(key);
    out_ += ": ";
  }

  void write(float v) {
    if (std::isnan(v)) {
      out_ += "\"nan\"";
    } else if (std::isinf(v)) {
      out_ += v > 0 ? "\"inf\"" : "\"-inf\"";
    } else {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%.9g", double(v));
      out_ += buffer;
    }
  }

  template <typename T>
  requires std::is_integral_v<T>
  void write(T v) { out_ += std::to_string(v); }

  void write(const std::string& v) { write_text(v); }

  void write_text(std::string_view text) {
    out_ += '"';
    for (char ch : text) {
      const auto code = static_cast<uint8_t>(ch);
      if (code == '"' || code == '\\') {
        out_ += '\\';
        out_ += ch;
      } else if (code < 32) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "\\u%04x", code);
        out_ += buffer;
      } else if (code < 127) {
        out_ += ch;
      } else {
        append_utf8(out_, cp437_to_unicode(code));
      }
    }
    out_ += '"';
  }

  std::string out_;
  bool first_ = true;
};

}  // namespace

std::string state_json(const Game& g) {
  FlatJson j;
#define FIELD(record, name) j.value(#name, g.record.name)
#define LOOSE(name) j.value(#name, g.name)

  FIELD(stats, food);
  FIELD(stats, water);
  FIELD(stats, fuel);
  FIELD(stats, minerals);
  FIELD(stats, fleet_condition);
  FIELD(stats, morale);
  FIELD(stats, biohealth);
  FIELD(stats, skills);
  FIELD(stats, law_order);
  FIELD(stats, science);

  FIELD(crew, job_hydroponics);
  FIELD(crew, job_recycling);
  FIELD(crew, job_fleet_repair);
  FIELD(crew, job_cruiser_build);
  FIELD(crew, job_medicine);
  FIELD(crew, job_training);
  FIELD(crew, job_policing);
  FIELD(crew, job_entertainer);
  FIELD(crew, job_navigation);
  FIELD(crew, job_spies);
  FIELD(crew, job_research);

  FIELD(counts, population);
  FIELD(counts, population_ever);
  FIELD(counts, cruisers);
  FIELD(counts, cruiser_progress);
  FIELD(counts, population_before_turn);
  FIELD(counts, free_crew);

  FIELD(voyage, gate);
  FIELD(voyage, enemy_approach);
  FIELD(voyage, captain_name);
  FIELD(voyage, enemy_cruisers);
  FIELD(voyage, harvest_cruisers);
  FIELD(voyage, from_menu_exit);

  FIELD(triggers, event_roll);
  FIELD(triggers, spy_roll);
  FIELD(triggers, sabotage_pending);
  FIELD(triggers, population_warned);
  FIELD(triggers, condition_warned);
  FIELD(triggers, biohealth_warned);
  FIELD(triggers, stat_total);

  LOOSE(sabotage_roll);
  LOOSE(usage_factor);
  LOOSE(fuel_per_cruiser);
  LOOSE(danger_music_on);
  LOOSE(game_loaded);
  LOOSE(yield_factor);
  LOOSE(flash_roll);
  LOOSE(ring_radius);
  LOOSE(box_radius);
  LOOSE(beam_frames);

  FIELD(report, food_before);
  FIELD(report, water_before);
  FIELD(report, fuel_before);
  FIELD(report, minerals_before);
  FIELD(report, condition_before);
  FIELD(report, morale_before);
  FIELD(report, biohealth_before);
  FIELD(report, skills_before);
  FIELD(report, law_before);
  FIELD(report, science_before);
  FIELD(report, hull_change);

  FIELD(gains, gain_minerals);
  FIELD(gains, gain_fuel);
  FIELD(gains, gain_food);
  FIELD(gains, gain_water);
  FIELD(gains, lost_cruisers);

  FIELD(combat, committed_cruisers);
  FIELD(combat, power_balance);
  FIELD(combat, enemy_kills);
  FIELD(combat, battle_lost);
  FIELD(combat, transmission_id);
  FIELD(combat, previous_transmission_id);
  FIELD(combat, transmission_answer);
  FIELD(combat, attack_roll);
  FIELD(combat, sound_pick);
  FIELD(combat, noise_row);
  FIELD(combat, sprite_angle);
  FIELD(combat, shot_colour);
  FIELD(combat, enemy_x);
  FIELD(combat, enemy_y);

  FIELD(ui, ui_colour);
  FIELD(ui, cursor_row);
  FIELD(ui, menu_step);
  FIELD(ui, confirm_count);
  FIELD(ui, adjust_step);
  FIELD(ui, roster_reset);
  FIELD(ui, roster_exit);
  FIELD(ui, icon_x);
  FIELD(ui, icon_y);
  FIELD(ui, gauge_y);
  FIELD(ui, result_x);
  FIELD(ui, result_y);
  FIELD(ui, bar_glyph);
  FIELD(ui, bar_colour);
  FIELD(ui, loop_index);
  FIELD(ui, est_recycling_on);
  FIELD(ui, est_hydro_on);
  FIELD(ui, est_hydro_floor);
  FIELD(ui, est_cruiser_on);
  FIELD(ui, est_cruiser_cost_on);
  FIELD(ui, est_repair_on);
  FIELD(ui, est_medicine_on);
  FIELD(ui, est_training_on);
  FIELD(ui, jump_box_row);
  FIELD(ui, hull_base);
  FIELD(ui, jump_choice);
  FIELD(ui, harvest_colour_minerals);
  FIELD(ui, harvest_colour_fuel);
  FIELD(ui, harvest_colour_food);
  FIELD(ui, harvest_colour_water);
  FIELD(ui, key_roster);
  FIELD(ui, key_combat);
  FIELD(ui, ack_input);
  FIELD(ui, enter_reply);
  FIELD(ui, title_answer);
  FIELD(ui, intro_row);

  FIELD(rescue, teveli_returned);
  FIELD(rescue, obrix_met);
  FIELD(rescue, quastrin_met);
  FIELD(rescue, lumari_joined);

  FIELD(planets, planet_radius);
  FIELD(planets, planet_colour);

  FIELD(systems, system_names);
  FIELD(systems, system_planets);
  FIELD(systems, system_resource_code);
  FIELD(systems, system_star_colour);
  FIELD(systems, system_yield);

  LOOSE(quotes);

  for (const SoundTableRow& row : kSoundTable) j.value(row.handle_name, g.sounds.*row.handle);

  // The generator's 24-bit state, so a test can work out the draws that
  // follow from a run that stopped here.
  j.value("random_state", g.p.random().state);

  LOOSE(title_image);
  LOOSE(intro_image);
  LOOSE(old_captain_name);

#undef FIELD
#undef LOOSE
  return j.finish();
}

}  // namespace fleet
