// Start-up, the sound bank, the new-game values and the start of play.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fleet/fleet.hpp"
#include "scratch_folder.hpp"
#include "test_support.hpp"

namespace fleet {
namespace {

using testing::HeadlessGame;

// state_before masks its results to these 24 bits, and the population cases use the mask as the
// largest state.
constexpr uint32_t kMask = 0xFFFFFF;

// The generator state whose next step lands on `target`.
uint32_t state_before(uint32_t target) {
  // Undoes one step of the form (state * 16598013 + 12820163) & kMask. Starting from the odd
  // multiplier itself is right to 3 bits, and each pass of x *= 2 - a*x doubles the correct bits.
  // So five passes cover all 32.
  uint32_t inverse = 16598013u;  // Newton's iteration for the inverse modulo 2^32
  for (int i = 0; i < 5; ++i) inverse *= 2u - 16598013u * inverse;
  // Subtracting the increment and multiplying by the inverse recovers the state. An inverse mod
  // 2^32 also works mod 2^24, so masking the product is enough.
  return ((target - 12820163u) * inverse) & kMask;
}

// Turns the sound log into "operation handle" lines. Each file found in kSoundTable is replaced by
// its handle name, so expected lists read like "stop mus_battle"; unmatched names stay as logged.
std::vector<std::string> sound_lines(HeadlessGame& hg) {
  std::vector<std::string> lines;
  for (const SoundEvent& e : hg.backend.sounds().log()) {
    std::string name = e.name;
    for (const SoundTableRow& row : kSoundTable) {
      if (e.name == row.file) name = row.handle_name;
    }
    lines.push_back(e.operation + " " + name);
  }
  return lines;
}

TEST(StartupNewGame, SetsTheNewGameValues) {
  HeadlessGame hg;
  Game& g = hg.game;
  // set_initial_state returns the next scene, StartPlay.
  EXPECT_EQ(set_initial_state(g), Scene::StartPlay);

  EXPECT_EQ(g.voyage.gate, 1);
  EXPECT_EQ(g.voyage.enemy_approach, 18);
  // The all-time population starts equal to the random starting population.
  EXPECT_EQ(g.counts.population_ever, g.counts.population);
  EXPECT_EQ(g.counts.cruisers, 12);
  EXPECT_EQ(g.counts.cruiser_progress, 28.0f);

  const float stats[] = {
      g.stats.food,   g.stats.water,     g.stats.fuel,   g.stats.minerals,  g.stats.fleet_condition,
      g.stats.morale, g.stats.biohealth, g.stats.skills, g.stats.law_order, g.stats.science};
  const float expected_stats[] = {49, 53, 44, 76, 82, 35, 69, 6, 78, 5};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(stats[i], expected_stats[i]) << "value " << i;

  const CrewRoster& c = g.crew;
  const float jobs[] = {c.job_hydroponics, c.job_recycling, c.job_fleet_repair, c.job_cruiser_build,
                        c.job_medicine,    c.job_training,  c.job_policing,     c.job_entertainer,
                        c.job_navigation,  c.job_research,  c.job_spies};
  const float expected_jobs[] = {100, 900, 50, 100, 50, 500, 120, 250, 200, 800, 200};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(jobs[i], expected_jobs[i]) << "job " << i;
}

TEST(StartupNewGame, PopulationSpansItsWholeRangeWithOneDraw) {
  struct Case {
    uint32_t next_state;
    int16_t population;
  };
  // r = 0 gives the least; the largest fraction below 1 the most.
  const Case cases[] = {{0, 6001}, {kMask, 6150}, {0x800000, 6076}};
  for (const Case& c : cases) {
    HeadlessGame hg;
    // Setting the state one step back makes the single draw land on next_state. Then 0 gives 6001,
    // kMask 6150 and 0x800000, half the range, 6076, which fits 6001 + floor(r*150).
    hg.platform.random().state = state_before(c.next_state);
    set_initial_state(hg.game);
    EXPECT_EQ(hg.game.counts.population, c.population);
    // The state afterwards is next_state, so only one number was drawn.
    EXPECT_EQ(hg.platform.random().state, c.next_state) << "one draw only";
  }

  HeadlessGame hg;
  int16_t least = 32767, most = -32768;
  // 5000 new games on one running generator reach both 6001 and 6150 and nothing outside them.
  for (int i = 0; i < 5000; ++i) {
    set_initial_state(hg.game);
    least = std::min(least, hg.game.counts.population);
    most = std::max(most, hg.game.counts.population);
  }
  EXPECT_EQ(least, 6001);
  EXPECT_EQ(most, 6150);
}

TEST(StartupNewGame, ANewGameKeepsWhatOnlyProgramStartClears) {
  HeadlessGame hg;
  Game& g = hg.game;
  g.rescue.teveli_returned = 1;
  g.voyage.enemy_cruisers = 4;
  g.voyage.harvest_cruisers = 3;
  g.voyage.from_menu_exit = 1;
  g.triggers.event_roll = 35;
  g.triggers.population_warned = 1;
  g.counts.population_before_turn = 4321;
  g.danger_music_on = 1;
  // Every field set above survives set_initial_state unchanged, so a new game inherits it from the
  // run before.
  set_initial_state(g);
  EXPECT_EQ(g.rescue.teveli_returned, 1);
  EXPECT_EQ(g.voyage.enemy_cruisers, 4);
  EXPECT_EQ(g.voyage.harvest_cruisers, 3);
  EXPECT_EQ(g.voyage.from_menu_exit, 1);
  EXPECT_EQ(g.triggers.event_roll, 35);
  EXPECT_EQ(g.triggers.population_warned, 1);
  EXPECT_EQ(g.counts.population_before_turn, 4321);
  EXPECT_EQ(g.danger_music_on, 1);
}

TEST(StartupRestart, ShowsLoadingOnAFreshPageWithOrangeAndSeedsFromTheClock) {
  for (bool from_picture : {false, true}) {
    // Both games read the timer as 43200 seconds, so the twin seeded from its own timer predicts
    // the generator state after restart_program.
    HeadlessGame hg(testing::source_data_dir(), 43200.0);
    program_start(hg.game);
    EXPECT_TRUE(hg.backend.full_screen_requested());
    // The second pass first switches to a 640x480 image, so restart must bring back the
    // sixteen-colour screen itself.
    if (from_picture) {
      hg.platform.set_screen_mode(hg.platform.create_image(640, 480));
      ASSERT_FALSE(hg.platform.sixteen_colour_shown());
    }
    HeadlessGame twin(testing::source_data_dir(), 43200.0);
    twin.platform.seed_random(twin.platform.timer_seconds());

    EXPECT_EQ(restart_program(hg.game), Scene::ChooseColour);
    EXPECT_TRUE(hg.platform.sixteen_colour_shown());
    EXPECT_EQ(hg.text_at(5, 5, 10), "Loading...");
    // Palette entry 5 is replaced by the orange 0xFFA200 while Loading... is shown at row 5,
    // column 5.
    EXPECT_EQ(hg.platform.page().palette[5], 0xFFA200u);
    EXPECT_EQ(hg.platform.random().state, twin.platform.random().state);
  }
}

TEST(StartupSounds, OpensTheFortySoundsInTableOrder) {
  HeadlessGame hg;
  open_sounds(hg.game);
  const auto& log = hg.backend.sounds().log();
  // One open per table row, in table order, and every handle comes back nonzero.
  ASSERT_EQ(log.size(), kSoundTable.size());
  for (size_t i = 0; i < kSoundTable.size(); ++i) {
    EXPECT_EQ(log[i].operation, "open");
    EXPECT_EQ(log[i].name, kSoundTable[i].file);
    EXPECT_NE(hg.game.sounds.*kSoundTable[i].handle, 0u) << kSoundTable[i].handle_name;
  }
}

TEST(StartupSounds, MissingSoundsLeaveSilentHandles) {
  // A scratch folder with no sound files: every open leaves a 0 handle, and stopping or looping a
  // 0 handle logs nothing.
  const testing::ScratchFolder empty("startup_no_sounds");
  HeadlessGame hg(empty.path());
  open_sounds(hg.game);
  for (const SoundTableRow& row : kSoundTable) EXPECT_EQ(hg.game.sounds.*row.handle, 0u) << row.handle_name;
  hg.backend.sounds().clear_log();
  stop_all_music(hg.game);
  hg.platform.loop_sound(hg.game.sounds.mus_space);
  EXPECT_TRUE(hg.backend.sounds().log().empty());
}

TEST(StartupSounds, StopGroupsStopInTheirOrder) {
  HeadlessGame hg;
  open_sounds(hg.game);
  hg.backend.sounds().clear_log();
  // stop_play_music stops five tracks and leaves title and credits playing. stop_all_music stops
  // all seven, in the order listed.
  stop_play_music(hg.game);
  EXPECT_EQ(sound_lines(hg), (std::vector<std::string>{"stop mus_battle", "stop mus_danger", "stop mus_hyper",
                                                       "stop mus_orbit", "stop mus_space"}));
  hg.backend.sounds().clear_log();
  stop_all_music(hg.game);
  EXPECT_EQ(sound_lines(hg), (std::vector<std::string>{"stop mus_battle", "stop mus_credits",
                                                       "stop mus_danger", "stop mus_hyper", "stop mus_orbit",
                                                       "stop mus_space", "stop mus_title"}));
}

TEST(StartupPlay, PicksTheMusicByLoadAndThreat) {
  const std::vector<std::string> stop5 = {"stop mus_battle", "stop mus_danger", "stop mus_hyper",
                                          "stop mus_orbit", "stop mus_space"};
  // Appends b to a copy of a, so expected logs can be built from the five-stop group.
  auto then = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    float game_loaded;
    int16_t threat;
    std::vector<std::string> sounds;
  };
  // Only a new game at threat 18 leaves the music alone. Otherwise start_play stops the play group
  // and loops space at threat 14 or danger at 15. A loaded game stops the group twice first.
  const Case cases[] = {
      {0, 18, {}},  // a new game keeps the intro crawl's danger loop
      {0, 14, then(stop5, {"loop mus_space"})},
      {1, 15, then(stop5, {"loop mus_danger"})},
      {1, 14, then(then(stop5, stop5), {"loop mus_space"})},
  };
  for (const Case& c : cases) {
    HeadlessGame hg;
    open_sounds(hg.game);
    set_initial_state(hg.game);
    hg.game.game_loaded = c.game_loaded;
    hg.game.voyage.enemy_approach = c.threat;
    hg.backend.sounds().clear_log();
    EXPECT_EQ(start_play(hg.game), Scene::MainLoop);
    EXPECT_EQ(sound_lines(hg), c.sounds) << "loaded " << c.game_loaded << " threat " << c.threat;
  }
}

TEST(StartupPlay, SetsTheMarkerTheCruiserFuelAndTheHomePlanets) {
  // Expected planet radius and colour tables for gate 1; at gate 2 every entry stays 0.
  const int16_t radius[] = {0, 3, 4, 5, 4, 12, 11, 8, 8, 2, 0};
  const int16_t colour[] = {0, 8, 10, 9, 4, 12, 5, 11, 1, 15, 0};
  for (int16_t gate : {1, 2}) {
    HeadlessGame hg;
    Game& g = hg.game;
    set_initial_state(g);
    g.voyage.gate = gate;
    g.ui.cursor_row = 12;
    start_play(g);
    EXPECT_TRUE(hg.platform.errors().empty()) << "no title picture to release is no failure";
    // start_play moves the marker from 12 back to the first entry, row 4, and sets fuel per
    // cruiser to 0.35.
    EXPECT_EQ(g.ui.cursor_row, 4.0f);
    EXPECT_EQ(g.fuel_per_cruiser, 0.35f);
    for (int i = 0; i < kPlanetTableSize; ++i) {
      EXPECT_EQ(g.planets.planet_radius[i], gate == 1 ? radius[i] : 0) << "planet " << i;
      EXPECT_EQ(g.planets.planet_colour[i], gate == 1 ? colour[i] : 0) << "planet " << i;
    }
  }
}

TEST(StartupPlay, AThreatOf21GoesStraightIntoTheAmbush) {
  HeadlessGame hg;
  set_initial_state(hg.game);
  hg.game.voyage.enemy_approach = 21;
  hg.game.ui.cursor_row = 12;
  // At threat 21 start_play hands over to EnemyAmbush rather than MainLoop.
  EXPECT_EQ(start_play(hg.game), Scene::EnemyAmbush);
}

TEST(StartupPlay, AFreshRunShowsTheWholePopulationAsDeathsBeforeTheFirstTurn) {
  HeadlessGame hg;
  set_initial_state(hg.game);
  start_play(hg.game);
  const std::string population = std::to_string(hg.game.counts.population);
  // Row 2, column 74 shows the whole population as deaths, with a trailing blank, because
  // set_initial_state leaves the count before the turn as it was.
  EXPECT_EQ(hg.text_at(2, 74, 6), "-" + population + " ");
}

}  // namespace
}  // namespace fleet
