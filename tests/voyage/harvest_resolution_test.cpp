// A confirmed harvest: the gain of each resource, the loss tests, the fuel
// burnt, the changes after the results box, and the yield step-down.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fleet/fleet.hpp"
#include "harvest_support.hpp"
#include "voyage/voyage.hpp"

namespace fleet {
namespace {

using testing::HarvestGame;
using testing::make_next_random;
using testing::state_after;

// A confirm on `row` with n cruisers in a system offering all four
// resources; the script answers the results box's prompt.
Handover harvest(HarvestGame& h, int row, int n, float factor, const std::string& script = "enter") {
  // The four colours are set to values other than 15, which the no-harvest cases use to mark a
  // resource as not offered, so every row from 15 to 18 has something to take.
  Game& g = h.game;
  g.ui.cursor_row = static_cast<float>(row);
  g.ui.harvest_colour_minerals = 7;
  g.ui.harvest_colour_fuel = 5;
  g.ui.harvest_colour_food = 10;
  g.ui.harvest_colour_water = 9;
  // The cruiser count is written straight into the voyage state, skipping the left and right
  // arrows, so any count can be tried against any fleet.
  g.voyage.harvest_cruisers = static_cast<int16_t>(n);
  g.yield_factor = factor;
  // Keys are queued before the call because the results box reads its answer while
  // harvest_resolution is still running.
  h.keys(script);
  return harvest_resolution(g);
}

// The star map drawn again after the gain takes three fractions for each of
// its 500 stars.
constexpr int kStarMapDraws = 1500;

// Makes the generator give `state` / 2^24 after `skipped` other draws.
void set_random_after(Platform& p, uint32_t state, int skipped) {
  // Each draw maps the state s to (16598013 s + 12820163) mod 2^24. Subtracting the increment and
  // multiplying by this inverse undoes one draw.
  constexpr uint32_t kInverseMultiplier = 602453;  // 16598013 x 602453 = 1 mod 2^24
  // The generator is first set so that its next draw gives `state`. Each pass of the loop then
  // steps it back by one draw, so `skipped` forward draws lead back to that point.
  make_next_random(p, state);
  for (int i = 0; i < skipped; ++i)
    p.random().state = ((p.random().state - 12820163u) * kInverseMultiplier) & 0xFFFFFFu;
}

float spend(float fuel, int n) {
  for (int i = 0; i < n; ++i)
    fuel = static_cast<float>(static_cast<double>(fuel) - static_cast<double>(0.35f));
  return fuel;
}

TEST(HarvestResolution, EachResourceGainsByItsOwnRule) {
  struct Case {
    const char* what;
    int row, n;
    float factor;
    // The gain of minerals or food draws one fraction, while water and fuel are fixed sums and
    // draw none.
    int fractions;  // drawn for the gain
    // Member pointers pick the stock and gain fields, so one loop checks all four resources.
    float FleetStats::*stock;
    float GainReport::*gain;
    double (*expected)(double r);  // skills 100, science 5
    std::string line;
    // The cell where the results line for this resource starts; minerals and food use row 8, fuel
    // and water row 9.
    int line_row, line_column;
  };
  // Worked gains: water 1.5 x 3.6 x 4 = 21.6, shown truncated as 21. Fuel 0.5 x 3 + 3 + 0.5 = 5,
  // and its line shows 5 less the 3 x 0.35 burnt, 3.95. Minerals and food depend on the drawn
  // fraction r, so their expected lines are built in the loop.
  const Case cases[] = {
      {"water, 4 at High", 18, 4, 1.5f, 0, &FleetStats::water, &GainReport::gain_water,
       [](double) { return 1.5 * 3.6 * 4; }, "\x08 21 ", 9, 45},
      {"fuel, 3 at factor 0.5", 16, 3, 0.5f, 0, &FleetStats::fuel, &GainReport::gain_fuel,
       [](double) { return 0.5 * 3 + 3 + 5 * 0.1; }, "\x0F  3.95 ", 9, 25},
      {"minerals, 2 at Very High", 15, 2, 2.0f, 1, &FleetStats::minerals, &GainReport::gain_minerals,
       [](double r) { return std::floor(r * 2.0 * 10) + 2.0 * 3 * 2 + 100 * 0.35; }, "", 8, 25},
      {"food, 1 at Low", 17, 1, 0.75f, 1, &FleetStats::food, &GainReport::gain_food,
       [](double r) { return std::floor(r * 0.75 * 11) + 3 + 0.75 * 1; }, "", 8, 45},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HarvestGame h;
    Game& g = h.game;
    g.voyage.gate = 2;  // danger 21.2: with skills and condition 100 nothing is lost
    g.stats.skills = 100;
    g.stats.fleet_condition = 100;
    const FleetStats before = g.stats;
    // A copy of the generator predicts the draws without disturbing the one the game uses.
    Random24 copy = h.platform.random();
    // The order of draws is the gain's fraction first, then the 1500 star-map fractions, then one
    // fraction per loss test.
    const double r = c.fractions ? copy.next() : 0.0;
    copy.state = state_after(copy.state, kStarMapDraws);

    ASSERT_EQ(harvest(h, c.row, c.n, c.factor), Scene::AdvanceTurn);

    // The expected gain is computed in double and stored to single, as the game stores it.
    const auto gain = static_cast<float>(c.expected(r));
    EXPECT_EQ(g.gains.*c.gain, gain);
    // The stock grows by the gain added in double and stored to single. Fuel then also loses the
    // per-cruiser burn.
    float stock = static_cast<float>(static_cast<double>(before.*c.stock) + static_cast<double>(gain));
    if (c.stock == &FleetStats::fuel) stock = spend(stock, c.n);
    EXPECT_EQ(g.stats.*c.stock, stock);
    // When fuel is not the harvested resource, the fuel stock still pays 0.35 for each cruiser
    // sent.
    if (c.stock != &FleetStats::fuel) {
      EXPECT_EQ(g.stats.fuel, spend(before.fuel, c.n));
    }
    // With n cruisers there are n - 1 loss tests, so the real generator must end n - 1 draws after
    // the star map.
    EXPECT_EQ(h.platform.random().state, state_after(copy.state, c.n - 1)) << "one draw per loss test";
    // Danger 21.2 against a side of at least 40 (skills 100 x 0.2 + condition 100 x 0.2) means no
    // cruiser of the 12 is lost.
    EXPECT_EQ(g.counts.cruisers, 12);

    // For minerals and food the expected text is the cell already shown before the number, then
    // the truncated gain and one trailing blank.
    const std::string line =
        c.line.empty() ? h.text_at(c.line_row, c.line_column, 1) + format_single(std::trunc(gain)) + " "
                       : c.line;
    EXPECT_EQ(h.text_at(c.line_row, c.line_column, static_cast<int>(line.size())), line);
  }
}

TEST(HarvestResolution, WaterAtHighShowsTheGainCutAndTheFuelBurnt) {
  HarvestGame h;
  h.game.voyage.gate = 2;
  h.game.stats.skills = 100;
  h.game.stats.fleet_condition = 100;
  ASSERT_EQ(harvest(h, 18, 4, 1.5f), Scene::AdvanceTurn);
  // The gain keeps its fraction: 1.5 x 3.6 x 4 = 21.6. Only the shown line truncates it to 21.
  EXPECT_EQ(h.game.gains.gain_water, 21.6f);
  EXPECT_EQ(h.text_at(9, 45, 6), "\x08 21  ");
  // No fuel is gained on the water row, so the fuel line shows just the burn, 4 x 0.35 = 1.4, as a
  // negative number.
  EXPECT_EQ(h.text_at(9, 25, 9), "\x0F -1.4   ");
  EXPECT_EQ(h.text_at(8, 25, 5), "\x05 0  ");
}

TEST(HarvestResolution, NothingHappensWithoutCruisersOrTheResource) {
  struct Case {
    const char* what;
    int row, n;
    // A null pointer leaves all four resources offered. Otherwise the named colour is set to 15 to
    // withdraw that resource.
    int16_t UiState::*colour;
  };
  const Case cases[] = {
      {"no cruisers", 15, 0, nullptr},
      {"minerals not offered", 15, 3, &UiState::harvest_colour_minerals},
      {"water not offered", 18, 3, &UiState::harvest_colour_water},
      {"the Menu row", 19, 3, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HarvestGame h;
    Game& g = h.game;
    g.ui.cursor_row = static_cast<float>(c.row);
    g.ui.harvest_colour_minerals = 7;
    g.ui.harvest_colour_fuel = 5;
    g.ui.harvest_colour_food = 10;
    g.ui.harvest_colour_water = 9;
    if (c.colour) g.ui.*c.colour = 15;
    g.voyage.harvest_cruisers = static_cast<int16_t>(c.n);
    g.yield_factor = 1;
    const FleetStats before = g.stats;
    // The generator state and the shown page are taken before the call. Equality afterwards shows
    // that nothing was drawn and no page was flipped.
    const uint32_t state = h.platform.random().state;
    const auto page = h.platform.page().index;

    // nullopt means the confirm was refused and the screen stays open.
    EXPECT_EQ(harvest_resolution(g), std::nullopt);
    EXPECT_EQ(h.platform.random().state, state);
    EXPECT_EQ(h.platform.page().index, page);
    EXPECT_TRUE(h.sound_log().empty());
    EXPECT_EQ(g.stats.fuel, before.fuel);
    EXPECT_EQ(g.stats.minerals, before.minerals);
    EXPECT_EQ(g.stats.water, before.water);
    // The threat stays at the new game's 18. A real harvest would bring it 3 nearer.
    EXPECT_EQ(g.voyage.enemy_approach, 18);
  }
}

TEST(HarvestResolution, LossTestsOnePerCruiserButOne) {
  // The home system: danger (9 + 14) / 3.3 x 10 = 69.7; system 2: 21.2.
  struct Case {
    const char* what;
    int n;
    float skills, condition;
    // The state whose draw gives the first loss test's fraction, state / 2^24. A value of 0 gives
    // r = 0, the lowest side.
    uint32_t first_state;  // the first loss test's fraction
    int least_lost, most_lost;
    // Gate 1 is the home system, with danger 69.7. Gate 2 has 21.2.
    int gate = 1;
  };
  const float level = 348.484833f;  // condition x 0.2 stored to single equals the danger
  // Trace of "four, a sure loss first": r = 0 with skills and condition 0 gives side 0 < 69.7, so
  // the first of the three tests always loses. "Ten" at gate 2 never loses, because its side of at
  // least 40 exceeds 21.2.
  const Case cases[] = {
      {"one cruiser: no test", 1, 0, 0, 0, 0, 0},
      {"two: one test that cannot lose", 2, 0, 0, 0, 0, 0},
      {"four, a sure loss first", 4, 0, 0, 0, 1, 3},
      {"six, chance decides", 6, 6, 82, 5000000, 0, 5},
      {"ten, skilled and sound, in a danger below 40", 10, 100, 100, 0, 0, 0, 2},
      // The right side stored to single equals the danger: strictly
      // greater fails, although in double the side is a hair lower.
      {"three, the threshold stored equal to the danger", 3, 0, level, 0, 0, 0},
      {"three, one step lower", 3, 0, std::nextafter(level, 0.0f), 0, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HarvestGame h;
    Game& g = h.game;
    g.stats.skills = c.skills;
    g.stats.fleet_condition = c.condition;
    g.stats.water = 10;
    g.voyage.gate = static_cast<int16_t>(c.gate);
    // The water row draws nothing for its gain, so the first draw after the star map is the first
    // loss test.
    set_random_after(h.platform, c.first_state, kStarMapDraws);
    Random24 copy = h.platform.random();
    copy.state = state_after(copy.state, kStarMapDraws);

    const float danger = danger_score(g, c.gate);
    int lost = 0;
    // Tests run for cruisers 1 to n - 1, one draw each, matching the count the game uses.
    for (int test = 1; test < c.n; ++test) {
      const double r = copy.next();
      // The side is floor(r x 110) + skills x 0.2 + condition x 0.2, worked in double and stored
      // to single before the comparison.
      const auto side = static_cast<float>(std::floor(r * 110.0) + c.skills * 0.2 + c.condition * 0.2);
      // With only two cruisers the single test is still drawn but can never lose a ship.
      if (c.n > 2 && danger > side) ++lost;
    }
    const float fuel = g.stats.fuel;

    ASSERT_EQ(harvest(h, 18, c.n, 1.0f), Scene::AdvanceTurn);
    EXPECT_EQ(h.platform.random().state, copy.state);
    EXPECT_EQ(g.counts.cruisers, 12 - lost);
    // Each lost cruiser takes 18 people from the starting 6100.
    EXPECT_EQ(g.counts.population, 6100 - 18 * lost);
    EXPECT_EQ(g.gains.lost_cruisers, 0) << "cleared once shown";
    EXPECT_EQ(h.text_at(11, 24, 18), "Lost Cruisers:" + format_integer(lost) + "  ");
    // The water gain is 3.6 per cruiser sent, counted before any are lost, so losses do not shrink
    // it.
    EXPECT_EQ(g.gains.gain_water, static_cast<float>(3.6 * c.n)) << "gained before the losses";
    // Fuel is burnt for every cruiser sent, lost ones included.
    EXPECT_EQ(g.stats.fuel, spend(fuel, c.n));
    EXPECT_GE(lost, c.least_lost);
    EXPECT_LE(lost, c.most_lost);
  }
}

TEST(HarvestResolution, FuelIsBurntCruiserByCruiser) {
  struct Case {
    int n;
    float fuel;
  };
  // The cases 1.75 with 5 cruisers and 7 with 20 burn to about zero. Repeated single rounding can
  // leave a value just below zero there.
  for (const Case& c : {Case{1, 44}, Case{2, 44}, Case{5, 1.75f}, Case{20, 7}}) {
    SCOPED_TRACE(c.n);
    HarvestGame h;
    Game& g = h.game;
    // Twenty cruisers are given so that a count of 20 can be sent at all.
    g.counts.cruisers = 20;
    g.stats.fuel = c.fuel;
    // Row 15 harvests minerals, so no fuel is gained to mask the burn.
    ASSERT_EQ(harvest(h, 15, c.n, 1.0f), Scene::AdvanceTurn);
    // The panel refresh clamps what the cruisers leave in the tanks.
    const float left = spend(c.fuel, c.n);
    EXPECT_EQ(g.stats.fuel, std::max(left, 0.0f));
  }
  HarvestGame h;
  ASSERT_EQ(harvest(h, 15, 1, 1.0f), Scene::AdvanceTurn);
  // One cruiser from the new game's 44 fuel: 44 - 0.35, stored to single.
  EXPECT_EQ(h.game.stats.fuel, static_cast<float>(44.0 - static_cast<double>(0.35f)));
}

TEST(HarvestResolution, AfterTheBoxTheEnemyNearsAndTheFleetTakesHeart) {
  HarvestGame h;
  Game& g = h.game;
  g.gains.lost_cruisers = 0;
  // Row 16 harvests fuel. The script types "fine" into the results box and confirms it with enter.
  ASSERT_EQ(harvest(h, 16, 1, 1.0f, "\"fine\" enter"), Scene::AdvanceTurn);
  // From 18 the harvest adds 3, giving 21. That is the ambush threshold the screen tests use, yet
  // it is not clamped here.
  EXPECT_EQ(g.voyage.enemy_approach, 21) << "not clamped here";
  // Morale rises by 3.3 and law and order by 2.5, each added in double to the new game's values.
  EXPECT_EQ(g.stats.morale, static_cast<float>(35.0 + 3.3));
  EXPECT_EQ(g.stats.law_order, static_cast<float>(78.0 + 2.5));
  EXPECT_EQ(g.voyage.harvest_cruisers, 1) << "the turn's end reopens the screen";
  EXPECT_EQ(g.ui.enter_reply, "fine");
  EXPECT_EQ(h.text_at(19, 24, 19), "Hit enter to return");
  EXPECT_EQ(h.count_sounds("play data\\attack1.ogg"), 1);
  EXPECT_EQ(h.text_at(7, 24, 19), "Harvesting Results:");
  EXPECT_EQ(h.text_at(2, 24, 7), " System") << "the star map was drawn again";
}

TEST(HarvestResolution, EachHarvestStepsTheYieldDownOnce) {
  struct Case {
    std::string from;
    std::vector<std::string> after;
  };
  // Only the exact names step down. "Very Low" is the floor, "Dead" stays Dead, and a lower-case
  // "high" is left alone.
  const Case cases[] = {
      {"Very High", {"High", "Medium", "Low", "Very Low", "Very Low"}},
      {"Dead", {"Dead"}},
      {"high", {"high"}},
  };
  for (const auto& c : cases) {
    HarvestGame h;
    Game& g = h.game;
    // Index 1 is the current system, since the game is at gate 1.
    g.systems.system_yield[1] = c.from;
    int row = 15;
    for (const auto& level : c.after) {
      g.voyage.enemy_approach = 0;  // each harvest brings the enemy 3 nearer
      ASSERT_EQ(harvest(h, row, 1, 1.0f), Scene::AdvanceTurn);
      EXPECT_EQ(g.systems.system_yield[1], level) << c.from;
      row = row == 18 ? 15 : row + 1;  // whichever resource is taken
    }
    // System 2 keeps its "High", so only the harvested system is stepped down.
    EXPECT_EQ(g.systems.system_yield[2], "High") << "only the current system";
  }
}

TEST(HarvestResolution, ReopenedScreenStartsAfreshAtTheLowerLevel) {
  HarvestGame h;
  Game& g = h.game;
  // down moves to the fuel row, the two rights choose 2 cruisers, and the two enters confirm and
  // close the results box. The home system's Medium steps down to Low.
  ASSERT_EQ(h.run("down right right enter enter"), Scene::AdvanceTurn);
  EXPECT_EQ(g.voyage.harvest_cruisers, 2);
  EXPECT_EQ(g.systems.system_yield[1], "Low");

  // The harvest left the threat at 21, which would hand the reopened screen to the ambush.
  g.voyage.enemy_approach = 0;
  // Reopening resets the count and the marker and takes the factor from the new level: Low gives
  // 0.75.
  ASSERT_EQ(h.run(""), std::nullopt);
  EXPECT_EQ(g.voyage.harvest_cruisers, 0);
  EXPECT_EQ(g.ui.cursor_row, 15.0f);
  EXPECT_EQ(g.yield_factor, 0.75f);
  EXPECT_EQ(h.text_at(13, 32, 11), "Yield: Low ");
  EXPECT_EQ(h.text_at(15, 30, 1), "\x10");
  EXPECT_EQ(h.text_at(15, 56, 3), " 0 ");
}

}  // namespace
}  // namespace fleet
