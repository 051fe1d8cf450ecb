// The flat JSON dump of the game state.
#include "fleet/state_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "e2e/json_reader.hpp"
#include "e2e/runner_support.hpp"
#include "fleet/cp437_text.hpp"
#include "test_support.hpp"

namespace fleet {
namespace {

using testing::as_float;
using testing::as_integer;
using testing::HeadlessGame;
using testing::parse_state;
using testing::StateJson;

// Raw bits of a float, so comparisons tell -0.0 from 0.0 and catch any change in the last bit.
uint32_t bits_of(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

TEST(StateJson, HasEveryValueUnderItsOwnName) {
  HeadlessGame hg;
  const StateJson state = parse_state(state_json(hg.game));
  ASSERT_TRUE(state.is_object());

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
      "previous_transmission_id",
      "ui_colour", "cursor_row", "menu_step", "confirm_count", "adjust_step", "gauge_y", "icon_x", "icon_y",
      "teveli_returned", "obrix_met", "quastrin_met", "lumari_joined",
      "title_image", "intro_image", "old_captain_name"};
  // clang-format on
  for (const char* key : scalars) {
    // Each scalar key must be present and hold a single value, not an array.
    ASSERT_TRUE(state.contains(key)) << key;
    EXPECT_FALSE(state.at(key).is_array()) << key;
  }

  struct Table {
    const char* key;
    size_t size;
  };
  // Planet tables have 11 entries and star-system tables 106.
  const Table tables[] = {{"planet_radius", 11},         {"planet_colour", 11},
                          {"system_names", 106},         {"system_planets", 106},
                          {"system_resource_code", 106}, {"system_star_colour", 106},
                          {"system_yield", 106},         {"quotes", 106}};
  for (const Table& t : tables) {
    ASSERT_TRUE(state.contains(t.key)) << t.key;
    ASSERT_TRUE(state.at(t.key).is_array()) << t.key;
    EXPECT_EQ(state.at(t.key).size(), t.size) << t.key;
  }

  // Sound handles appear under their handle names from kSoundTable.
  for (const SoundTableRow& row : kSoundTable)
    EXPECT_TRUE(state.contains(row.handle_name)) << row.handle_name;
}

TEST(StateJson, ValuesReadBackExactly) {
  HeadlessGame hg;
  Game& g = hg.game;
  struct Case {
    float* field;
    const char* key;
    float value;
  };
  // Values whose digits are easy to get wrong: fractions with no exact binary form, a value just
  // below a round number, negative zero, the smallest subnormal and the largest float.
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
  // A negative 16-bit value, a sound handle above 2^31 that must come back unsigned, and a
  // negative image handle.
  g.counts.population = -25536;
  g.planets.planet_radius[10] = 12;
  g.sounds.mus_space = 4000000000u;
  g.title_image = -2;

  const StateJson state = parse_state(state_json(g));
  // Compared bit for bit, so the text must give back exactly the float that was stored.
  for (const Case& c : cases) EXPECT_EQ(bits_of(as_float(state.at(c.key))), bits_of(c.value)) << c.key;
  EXPECT_EQ(as_integer(state.at("population")), -25536);
  EXPECT_EQ(as_integer(state.at("planet_radius").at(10)), 12);
  EXPECT_EQ(as_integer(state.at("mus_space")), 4000000000LL);
  EXPECT_EQ(as_integer(state.at("title_image")), -2);
}

TEST(StateJson, ValuesThatAreNotFiniteStayValidJson) {
  HeadlessGame hg;
  hg.game.stats.food = std::numeric_limits<float>::infinity();
  hg.game.stats.water = -std::numeric_limits<float>::infinity();
  hg.game.stats.fuel = std::numeric_limits<float>::quiet_NaN();
  const StateJson state = parse_state(state_json(hg.game));
  // JSON has no number for infinity or NaN, so these are written as the strings inf, -inf and nan.
  EXPECT_EQ(state.at("food"), "inf");
  EXPECT_EQ(state.at("water"), "-inf");
  EXPECT_EQ(state.at("fuel"), "nan");
}

TEST(StateJson, TextsAreEscapedAndShownAsCodePage437) {
  struct Case {
    std::string bytes;
    std::string utf8;  // what the reader gives back
  };
  // Each byte is written as its code page 437 character in UTF-8, with quotes and backslashes
  // escaped. A key code's leading zero byte and control bytes come back as themselves.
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
    const StateJson state = parse_state(json);
    EXPECT_EQ(state.at("captain_name"), c.utf8);
  }
}

// The dump's text back as the code page 437 bytes the game held.
std::string cp437_from_dump(const StateJson& text) {
  // Inverts the dump's text mapping. A code point below 127 is its own byte, any other is looked
  // up among bytes 127 to 255 through cp437_to_unicode, and a character with no byte throws.
  std::string bytes;
  for (char32_t c : testing::decode_utf8(text.get<std::string>())) {
    int code = c < 127 ? int(c) : -1;
    for (int b = 127; b < 256 && code < 0; ++b) {
      if (cp437_to_unicode(uint8_t(b)) == c) code = b;
    }
    if (code < 0) throw std::runtime_error("not a code page 437 character");
    bytes += char(code);
  }
  return bytes;
}

TEST(StateJson, EveryKindOfValueReadsBackEqual) {
  HeadlessGame hg;
  Game& g = hg.game;

  // 16-bit values to both ends of their range, and a 16-bit table.
  g.counts.population = -32768;
  g.voyage.gate = 32767;
  g.voyage.enemy_approach = -1;
  for (size_t i = 0; i < g.systems.system_planets.size(); ++i) {
    // i * 617 - 32768 spreads the 106 entries from -32768 up to 105*617 - 32768 = 32017, all
    // inside int16.
    g.systems.system_planets[i] = int16_t(int(i) * 617 - 32768);
  }
  g.sounds.snd_cmnd13 = 0xFFFFFFFFu;

  // Texts with every byte the game can hold, and a table of texts.
  std::string every_byte;
  // All 256 byte values, including 0, in one name.
  for (int b = 0; b < 256; ++b) every_byte += char(b);
  g.voyage.captain_name = every_byte;
  for (size_t i = 0; i < g.systems.system_names.size(); ++i) {
    // A 6-byte slice starting at (i*7) % 250, which never runs past byte 255. Fixed bytes and the
    // index are added, so every name differs.
    g.systems.system_names[i] = every_byte.substr(i * 7 % 250, 6) + "\xCD\xB0 " + std::to_string(i);
  }

  // Single-precision values from every corner of the float range.
  float* const singles[] = {
      &g.stats.food,
      &g.stats.water,
      &g.stats.fuel,
      &g.stats.minerals,
      &g.stats.fleet_condition,
      &g.stats.morale,
      &g.stats.biohealth,
      &g.stats.skills,
      &g.stats.law_order,
      &g.stats.science,
      &g.crew.job_spies,
      &g.crew.job_research,
      &g.counts.cruiser_progress,
      &g.usage_factor,
      &g.combat.power_balance,
      &g.ui.cursor_row,
  };
  // A fixed seed, so every run tests the same 200 rounds of bit patterns.
  std::mt19937 bits(2026);
  for (int round = 0; round < 200; ++round) {
    std::vector<float> written;
    for (float* field : singles) {
      float v;
      // Random 32-bit patterns give normal, subnormal and zero values of both signs. Infinities
      // and NaNs are redrawn, since they are written as strings.
      do {
        const uint32_t b = bits();
        std::memcpy(&v, &b, sizeof v);
      } while (!std::isfinite(v));
      *field = v;
      written.push_back(v);
    }
    const StateJson state = parse_state(state_json(g));
    const char* const keys[] = {"food",
                                "water",
                                "fuel",
                                "minerals",
                                "fleet_condition",
                                "morale",
                                "biohealth",
                                "skills",
                                "law_order",
                                "science",
                                "job_spies",
                                "job_research",
                                "cruiser_progress",
                                "usage_factor",
                                "power_balance",
                                "cursor_row"};
    for (size_t i = 0; i < written.size(); ++i) {
      // ASSERT stops at the first field whose bits differ.
      ASSERT_EQ(bits_of(as_float(state.at(keys[i]))), bits_of(written[i])) << keys[i] << " " << written[i];
    }
    // The integer and text fields do not change between rounds, so they are checked in the first
    // round only.
    if (round > 0) continue;

    EXPECT_EQ(as_integer(state.at("population")), -32768);
    EXPECT_EQ(as_integer(state.at("gate")), 32767);
    EXPECT_EQ(as_integer(state.at("enemy_approach")), -1);
    EXPECT_EQ(as_integer(state.at("snd_cmnd13")), 0xFFFFFFFFLL);
    // Decoded back to bytes, the name must give all 256 values in order.
    EXPECT_EQ(cp437_from_dump(state.at("captain_name")), every_byte);
    ASSERT_EQ(state.at("system_planets").size(), g.systems.system_planets.size());
    ASSERT_EQ(state.at("system_names").size(), g.systems.system_names.size());
    for (size_t i = 0; i < g.systems.system_planets.size(); ++i) {
      EXPECT_EQ(as_integer(state.at("system_planets").at(i)), g.systems.system_planets[i]) << i;
      EXPECT_EQ(cp437_from_dump(state.at("system_names").at(i)), g.systems.system_names[i]) << i;
    }
  }
}

TEST(StateJson, SinglesAreWrittenWithTheirOwnDigits) {
  HeadlessGame hg;
  hg.game.stats.food = 0.1f;
  hg.game.stats.water = 47.36f;
  hg.game.ui.cursor_row = 8;
  const std::string json = state_json(hg.game);
  // Not 0.100000001 or 47.3600006: the digits of a float, not of a double.
  EXPECT_NE(json.find("\"food\": 0.1,"), std::string::npos);
  EXPECT_NE(json.find("\"water\": 47.36,"), std::string::npos);
  // A whole number keeps its .0, so it is written as 8.0 rather than 8.
  EXPECT_NE(json.find("\"cursor_row\": 8.0,"), std::string::npos);
}

}  // namespace
}  // namespace fleet
