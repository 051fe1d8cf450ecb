#include "fleet/state_json.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <vector>

#include "fleet/cp437_text.hpp"

namespace fleet {

namespace {

// Keys keep the order of the lines in state_json(), and numbers with a
// fraction are held as float: the library then writes each one with the
// fewest digits that read back as the same float, not as the double digits
// of a precision the game never had.
using DumpJson = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t,
                                      std::uint64_t, float>;

DumpJson dumped(float v) {
  // JSON has no number for these; the game's stores never make them, but a
  // fault that does must still leave a readable dump.
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  return v;
}

template <typename T>
requires std::is_integral_v<T> DumpJson dumped(T v) { return v; }

// Bytes 0..126 stay themselves, so key codes such as the arrows' leading 0
// remain control characters (the library escapes them); the rest become
// the code page 437 character they show on screen.
DumpJson dumped(const std::string& text) {
  std::string utf8;
  for (char ch : text) {
    const auto code = static_cast<uint8_t>(ch);
    if (code < 127) {
      utf8 += ch;
    } else {
      append_utf8(utf8, cp437_to_unicode(code));
    }
  }
  return utf8;
}

template <typename T, size_t N>
DumpJson dumped(const std::array<T, N>& table) {
  DumpJson items = DumpJson::array();
  for (const T& v : table) items.push_back(dumped(v));
  return items;
}

class FlatJson {
 public:
  template <typename T>
  void value(std::string_view key, const T& v) {
    // A second line under a name already dumped would silently replace it.
    if (!object_.emplace(std::string(key), dumped(v)).second) {
      throw std::logic_error("state dump: two values named " + std::string(key));
    }
  }

  std::string finish() const { return object_.dump(2) + "\n"; }

 private:
  DumpJson object_ = DumpJson::object();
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

  LOOSE(title_image);
  LOOSE(intro_image);
  LOOSE(old_captain_name);

#undef FIELD
#undef LOOSE
  return j.finish();
}

}  // namespace fleet
