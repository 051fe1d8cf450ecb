// The flat JSON dump of the game state.
#include "fleet/state_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "e2e/json_reader.hpp"
#include "test_support.hpp"

namespace fleet {
namespace {

using testing::HeadlessGame;
using testing::JsonReader;
using testing::JsonValue;

uint32_t bits_of(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

TEST(StateJson, HasEveryValueUnderItsOwnName) {
  HeadlessGame hg;
  const JsonValue state = JsonReader::parse(state_json(hg.game));
  ASSERT_EQ(state.kind, JsonValue::Kind::Object);

  // clang-format off
  const char* scalars[] = {
      "food", "water", "fuel", "minerals", "fleet_condition", "morale", "biohealth", "skills", "law_order", "science",
      "job_hydroponics", "job_recycling", "job_fleet_repair", "job_cruiser_build", "job_medicine", "job_training",
      "job_policing", "job_entertainer", "job_navigation", "job_spies", "job_research",
      "population", "population_ever", "cruisers", "cruiser_progress", "population_before_turn", "free_crew",
      "gate", "enemy_approach", "captain_name", "enemy_cruisers", "harvest_cruisers", "from_menu_exit",
      "event_roll", "spy_roll", "sabotage_pending", "population_warned", "condition_warned", "biohealth_warned",
      "stat_total", "sabotage_roll", "usage_factor", "fuel_per_cruiser", "danger_music_on", "game_loaded",
      "yield_factor", "flash_roll", "ring_radius", "box_radius", "beam_frames",
      "food_before", "water_before", "fuel_before", "minerals_before", "condition_before", "morale_before",
      "biohealth_before", "skills_before", "law_before", "science_before", "hull_change",
      "gain_minerals", "gain_fuel", "gain_food", "gain_water", "lost_cruisers",
      "committed_cruisers", "power_balance", "enemy_kills", "battle_lost", "transmission_id",
      "previous_transmission_id", "transmission_answer", "sound_pick",
      "ui_colour", "cursor_row", "menu_step", "confirm_count", "adjust_step", "gauge_y", "icon_x", "icon_y",
      "teveli_returned", "obrix_met", "quastrin_met", "lumari_joined",
      "title_image", "intro_image", "old_captain_name"};
  // clang-format on
  for (const char* key : scalars) {
    ASSERT_TRUE(state.has(key)) << key;
    EXPECT_NE(state[key].kind, JsonValue::Kind::Array) << key;
  }

  struct Table {
    const char* key;
    size_t size;
  };
  const Table tables[] = {{"planet_radius", 11},         {"planet_colour", 11},
                          {"system_names", 106},         {"system_planets", 106},
                          {"system_resource_code", 106}, {"system_star_colour", 106},
                          {"system_yield", 106},         {"quotes", 106}};
  for (const Table& t : tables) {
    ASSERT_TRUE(state.has(t.key)) << t.key;
    ASSERT_EQ(state[t.key].kind, JsonValue::Kind::Array) << t.key;
    EXPECT_EQ(state[t.key].items.size(), t.size) << t.key;
  }

  for (const SoundTableRow& row : kSoundTable) EXPECT_TRUE(state.has(row.handle_name)) << row.handle_name;
}

TEST(StateJson, ValuesReadBackExactly) {
  HeadlessGame hg;
  Game& g = hg.game;
  struct Case {
    float* field;
    const char* key;
    float value;
  };
  const Case cases[] = {
      {&g.stats.food, "food", 0.1f},
      {&g.stats.water, "water", 47.3599968f},
      {&g.stats.fuel, "fuel", 1.1f},
      {&g.stats.minerals, "minerals", 1.0e-7f},
      {&g.stats.morale, "morale", -0.0f},
      {&g.usage_factor, "usage_factor", 0.535f},
      {&g.counts.cruiser_progress, "cruiser_progress", 123456.789f},
      {&g.stats.science, "science", std::numeric_limits<float>::denorm_min()},
      {&g.stats.skills, "skills", std::numeric_limits<float>::max()},
  };
  for (const Case& c : cases) *c.field = c.value;
  g.counts.population = -25536;
  g.planets.planet_radius[10] = 12;
  g.sounds.mus_space = 4000000000u;
  g.title_image = -2;

  const JsonValue state = JsonReader::parse(state_json(g));
  for (const Case& c : cases) EXPECT_EQ(bits_of(state[c.key].as_float()), bits_of(c.value)) << c.key;
  EXPECT_EQ(state["population"].as_integer(), -25536);
  EXPECT_EQ(state["planet_radius"].items[10].as_integer(), 12);
  EXPECT_EQ(state["mus_space"].as_integer(), 4000000000LL);
  EXPECT_EQ(state["title_image"].as_integer(), -2);
}

TEST(StateJson, ValuesThatAreNotFiniteStayValidJson) {
  HeadlessGame hg;
  hg.game.stats.food = std::numeric_limits<float>::infinity();
  hg.game.stats.water = -std::numeric_limits<float>::infinity();
  hg.game.stats.fuel = std::numeric_limits<float>::quiet_NaN();
  const JsonValue state = JsonReader::parse(state_json(hg.game));
  EXPECT_EQ(state["food"].text, "inf");
  EXPECT_EQ(state["water"].text, "-inf");
  EXPECT_EQ(state["fuel"].text, "nan");
}

TEST(StateJson, TextsAreEscapedAndShownAsCodePage437) {
  struct Case {
    std::string bytes;
    std::string utf8;  // what the reader gives back
  };
  const Case cases[] = {
      {"Kirra Vale", "Kirra Vale"},
      {"say \"hi\" \\o/", "say \"hi\" \\o/"},
      {std::string("\0H", 2), std::string("\0H", 2)},  // a key code with its leading 0
      {"\x1b\r\t", "\x1b\r\t"},
      {"\xCD\xBA\x11", "\xE2\x95\x90\xE2\x95\x91\x11"},  // double lines stay box characters
      {"\x82t\xE9", "\xC3\xA9t\xCE\x98"},                // 0x82 e-acute, 0xE9 Theta
      {"\x7F", "\xE2\x8C\x82"},                          // the house
  };
  for (const Case& c : cases) {
    HeadlessGame hg;
    hg.game.voyage.captain_name = c.bytes;
    const std::string json = state_json(hg.game);
    const JsonValue state = JsonReader::parse(json);
    EXPECT_EQ(state["captain_name"].text, c.utf8);
  }
}

}  // namespace
}  // namespace fleet
