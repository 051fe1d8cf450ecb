// Start-up, the sound bank, the new-game values and the common entry into play.
#include <array>

#include "combat/combat.hpp"
#include "fleet/fleet.hpp"
#include "front/front.hpp"
#include "panels/panels.hpp"
#include "voyage/voyage.hpp"

namespace fleet {

namespace {

struct HomePlanet {
  int16_t radius;
  int16_t colour;
};

// The nine planets of the home system, drawn whenever play starts at gate 1.
constexpr std::array<HomePlanet, 9> kHomePlanets = {
    {{3, 8}, {4, 10}, {5, 9}, {4, 4}, {12, 12}, {11, 5}, {8, 11}, {8, 1}, {2, 15}}};

}  // namespace

void program_start(Game& g) {
  // The Game constructor has zeroed every value already; no file is open.
  g.p.set_screen_mode_16();
  g.p.set_full_screen();
  // Saves cut short in an earlier run would otherwise pile up for ever.
  remove_stale_save_temporaries(g);
}

Scene restart_program(Game& g) {
  // Coming back from the credits, a picture page is shown: this returns to a
  // fresh 16-colour page. From program_start it changes nothing.
  g.p.set_screen_mode_16();
  g.p.draw_line(0, 0, 640, 480, 0, LineKind::FilledBox);
  g.p.set_text_cursor(5, 5);
  g.p.print_text("Loading...", true);
  g.p.seed_random(g.p.timer_seconds());
  g.p.set_palette_entry(5, kOrange);
  load_star_systems(g);
  load_quotes(g);
  open_sounds(g);
  return Scene::ChooseColour;
}

void open_sounds(Game& g) {
  for (const SoundTableRow& row : kSoundTable) g.sounds.*row.handle = g.p.open_sound(row.file, row.open_text);
}

Scene set_initial_state(Game& g) {
  g.voyage.gate = 1;
  g.voyage.enemy_approach = 18;
  g.counts.population = store16(6000.0 + floor_value(double(g.p.next_random()) * 150.0) + 1.0);
  g.counts.population_ever = g.counts.population;
  g.counts.cruisers = 12;

  g.stats.food = 49;
  g.stats.water = 53;
  g.stats.fuel = 44;
  g.stats.minerals = 76;
  g.stats.fleet_condition = 82;
  g.stats.morale = 35;
  g.stats.biohealth = 69;
  g.stats.skills = 6;
  g.stats.law_order = 78;
  g.stats.science = 5;

  g.counts.cruiser_progress = 28;

  g.crew.job_hydroponics = 100;
  g.crew.job_recycling = 900;
  g.crew.job_fleet_repair = 50;
  g.crew.job_cruiser_build = 100;
  g.crew.job_medicine = 50;
  g.crew.job_training = 500;
  g.crew.job_policing = 120;
  g.crew.job_entertainer = 250;
  g.crew.job_navigation = 200;
  g.crew.job_research = 800;
  g.crew.job_spies = 200;
  return Scene::StartPlay;
}

void set_home_planets(Game& g) {
  for (size_t i = 0; i < kHomePlanets.size(); ++i) {
    g.planets.planet_radius[i + 1] = kHomePlanets[i].radius;
    g.planets.planet_colour[i + 1] = kHomePlanets[i].colour;
  }
}

Scene start_play(Game& g) {
  // From a loaded game or the intro crawl a picture page is shown, so this
  // is a real switch to a fresh page with the default palette.
  g.p.set_screen_mode_16();
  g.p.set_palette_entry(5, kOrange);
  g.p.draw_line(1, 1, 640, 480, 0, LineKind::FilledBox);

  // Once a game has been loaded in this run, every start of play picks the
  // music afresh; a new game otherwise keeps the intro crawl's danger loop.
  if (g.game_loaded == 1) {
    stop_play_music(g);
    if (g.voyage.enemy_approach > 14) g.p.loop_sound(g.sounds.mus_danger);
  }
  if (g.voyage.enemy_approach <= 14) {
    stop_play_music(g);
    g.p.loop_sound(g.sounds.mus_space);
  }

  if (g.voyage.gate == 1) set_home_planets(g);
  g.ui.cursor_row = 4;
  g.fuel_per_cruiser = float(0.35);
  draw_screen_frame(g);
  if (Handover next = draw_star_map(g)) return *next;
  refresh_status_panels(g);
  g.p.free_image(g.title_image);
  return Scene::MainLoop;
}

void stop_play_music(Game& g) {
  g.p.stop_sound(g.sounds.mus_battle);
  g.p.stop_sound(g.sounds.mus_danger);
  g.p.stop_sound(g.sounds.mus_hyper);
  g.p.stop_sound(g.sounds.mus_orbit);
  g.p.stop_sound(g.sounds.mus_space);
}

void start_danger_music_once(Game& g) {
  if (g.voyage.enemy_approach > 14 && g.danger_music_on == 0) {
    g.danger_music_on = 1;
    stop_all_music(g);
    g.p.loop_sound(g.sounds.mus_danger);
  }
}

void loop_travel_music(Game& g) {
  g.p.loop_sound(g.voyage.enemy_approach > 14 ? g.sounds.mus_danger : g.sounds.mus_space);
}

void stop_all_music(Game& g) {
  g.p.stop_sound(g.sounds.mus_battle);
  g.p.stop_sound(g.sounds.mus_credits);
  g.p.stop_sound(g.sounds.mus_danger);
  g.p.stop_sound(g.sounds.mus_hyper);
  g.p.stop_sound(g.sounds.mus_orbit);
  g.p.stop_sound(g.sounds.mus_space);
  g.p.stop_sound(g.sounds.mus_title);
}

}  // namespace fleet
