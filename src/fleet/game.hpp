// The whole game state: one struct holding every shared record. It is zeroed
// once when the program starts and never again (a restart clears nothing).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/platform.hpp"

namespace fleet {

// The ten values of the Resources/Stats panel, in panel and save order.
struct FleetStats {
  float food = 0, water = 0, fuel = 0, minerals = 0;
  float fleet_condition = 0, morale = 0, biohealth = 0, skills = 0, law_order = 0, science = 0;
};

// The eleven job crews, in declaration and save order.
struct CrewRoster {
  float job_hydroponics = 0, job_recycling = 0, job_fleet_repair = 0, job_cruiser_build = 0;
  float job_medicine = 0, job_training = 0, job_policing = 0, job_entertainer = 0;
  float job_navigation = 0, job_spies = 0, job_research = 0;
};

struct FleetCounts {
  int16_t population = 0;
  int16_t population_ever = 0;
  int16_t cruisers = 0;
  float cruiser_progress = 0;
  int16_t population_before_turn = 0;
  int16_t free_crew = 0;
};

struct Voyage {
  int16_t gate = 0;
  int16_t enemy_approach = 0;
  std::string captain_name;
  int16_t enemy_cruisers = 0;
  int16_t harvest_cruisers = 0;
  float from_menu_exit = 0;
};

// The star-system catalogue: five parallel tables indexed 0..105.
constexpr int kSystemTableSize = 106;
struct StarSystem {
  std::array<std::string, kSystemTableSize> system_names{};
  std::array<int16_t, kSystemTableSize> system_planets{};
  std::array<int16_t, kSystemTableSize> system_resource_code{};
  std::array<int16_t, kSystemTableSize> system_star_colour{};
  std::array<std::string, kSystemTableSize> system_yield{};
};

// Planets of the current system, indices 0..10 (0 unused).
constexpr int kPlanetTableSize = 11;
struct Planet {
  std::array<int16_t, kPlanetTableSize> planet_radius{};
  std::array<int16_t, kPlanetTableSize> planet_colour{};
};

struct RescueFlags {
  float teveli_returned = 0, obrix_met = 0, quastrin_met = 0, lumari_joined = 0;
};

struct EventTriggers {
  float event_roll = 0;
  float spy_roll = 0;
  float sabotage_pending = 0;
  float population_warned = 0, condition_warned = 0, biohealth_warned = 0;
  float stat_total = 0;
};

struct TurnReport {
  float food_before = 0, water_before = 0, fuel_before = 0, minerals_before = 0;
  float condition_before = 0, morale_before = 0, biohealth_before = 0, skills_before = 0;
  float law_before = 0, science_before = 0;
  float hull_change = 0;
};

struct GainReport {
  float gain_minerals = 0, gain_fuel = 0, gain_food = 0, gain_water = 0;
  int16_t lost_cruisers = 0;
};

struct CombatState {
  int16_t committed_cruisers = 0;
  float power_balance = 0;
  int16_t enemy_kills = 0;
  float battle_lost = 0;
  int16_t transmission_id = 0;
  int16_t previous_transmission_id = 0;
  std::string transmission_answer;  // the last typed answer of a transmission game
  // Working values of the battle engine and the battle picture.
  float attack_roll = 0;
  float sound_pick = 0;
  float noise_row = 0;
  int16_t sprite_angle = 0;
  int16_t shot_colour = 0;
  float enemy_x = 0, enemy_y = 0;
};

struct UiState {
  int16_t ui_colour = 0;
  float cursor_row = 0;
  float menu_step = 0;      // up/down request
  float confirm_count = 0;  // Space/Enter presses
  float adjust_step = 0;    // left/right request
  float roster_reset = 0;
  float roster_exit = 0;
  float icon_x = 0, icon_y = 0;      // pen of icon rows
  float gauge_y = 0;                 // navigator gauge / navigation range
  float result_x = 0, result_y = 0;  // pen of the results box
  int16_t bar_glyph = 0, bar_colour = 0;
  int16_t loop_index = 0;  // the shared counter of counted loops
  // Estimate switches of the roster-costs panel.
  int16_t est_recycling_on = 0, est_hydro_on = 0, est_hydro_floor = 0, est_cruiser_on = 0;
  int16_t est_cruiser_cost_on = 0, est_repair_on = 0, est_medicine_on = 0, est_training_on = 0;
  // Jump menu.
  int16_t jump_box_row = 0;
  float hull_base = 0;
  float jump_choice = 0;
  // Harvest screen row colours.
  int16_t harvest_colour_minerals = 0, harvest_colour_fuel = 0, harvest_colour_food = 0,
          harvest_colour_water = 0;
  // Texts that receive keys or typed lines and are never read.
  std::string key_roster, key_combat, ack_input, enter_reply, title_answer;
  int16_t intro_row = 0;
};

// The forty sound handles, in the order they are opened.
struct SoundBank {
  SoundHandle snd_zeth1 = 0, snd_zeth2 = 0, snd_win = 0, snd_teveli1 = 0, snd_teveli2 = 0;
  SoundHandle snd_cleansing = 0, snd_varsko = 0, snd_ending1 = 0, snd_ending2 = 0, snd_hunam = 0;
  SoundHandle snd_intro = 0;
  SoundHandle mus_battle = 0, mus_credits = 0, mus_danger = 0, mus_hyper = 0, mus_orbit = 0;
  SoundHandle mus_space = 0, mus_title = 0;
  SoundHandle snd_quastrin = 0, snd_lumari = 0, snd_glorvenic = 0, snd_obrix = 0;
  SoundHandle snd_attack1 = 0, snd_attack2 = 0, snd_attack_h1 = 0, snd_attack_h2 = 0;
  SoundHandle snd_ticktock = 0;
  SoundHandle snd_cmnd01 = 0, snd_cmnd02 = 0, snd_cmnd03 = 0, snd_cmnd04 = 0, snd_cmnd05 = 0;
  SoundHandle snd_cmnd06 = 0, snd_cmnd07 = 0, snd_cmnd08 = 0, snd_cmnd09 = 0, snd_cmnd10 = 0;
  SoundHandle snd_cmnd11 = 0, snd_cmnd12 = 0, snd_cmnd13 = 0;
};

struct SoundTableRow {
  SoundHandle SoundBank::*handle;
  const char* handle_name;  // "mus_space"
  const char* file;         // "data\\m_space.ogg"
  const char* open_text;    // "sync"
  bool music;
};
extern const std::array<SoundTableRow, 40> kSoundTable;

// Code page 437 symbols standing for the resources and statistics wherever
// they are named on screen.
namespace glyph {
constexpr int kFood = 0x15;
constexpr int kWater = 0x08;
constexpr int kFuel = 0x0F;
constexpr int kMinerals = 0x05;
constexpr int kCondition = 0x9D;
constexpr int kMorale = 0x02;
constexpr int kBiohealth = 0x03;
constexpr int kSkills = 0x01;
constexpr int kLawOrder = 0x14;
constexpr int kScience = 0xE4;
constexpr int kDoubleHorizontal = 0xCD;
}  // namespace glyph

constexpr int kQuoteTableSize = 106;

struct Game {
  explicit Game(Platform& platform) : p(platform) {}

  Platform& p;

  FleetStats stats;
  CrewRoster crew;
  FleetCounts counts;
  Voyage voyage;
  StarSystem systems;
  Planet planets;
  RescueFlags rescue;
  EventTriggers triggers;
  TurnReport report;
  GainReport gains;
  CombatState combat;
  UiState ui;
  SoundBank sounds;
  std::array<std::string, kQuoteTableSize> quotes{};

  // Loose values shared between subsystems.
  float usage_factor = 0;
  float fuel_per_cruiser = 0;
  float danger_music_on = 0;
  float game_loaded = 0;
  float sabotage_roll = 0;
  float yield_factor = 0;
  float flash_roll = 0;
  float ring_radius = 0;
  float box_radius = 0;
  int16_t beam_frames = 0;
  std::string old_captain_name;
  ImageHandle title_image = 0;
  ImageHandle intro_image = 0;
};

}  // namespace fleet
