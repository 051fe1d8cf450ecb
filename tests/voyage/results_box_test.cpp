// The results box: its frame and lines, the net fuel line, and the icons and
// dots of the losses with their wraps.
#include <gtest/gtest.h>

#include <string>

#include "voyage/voyage.hpp"
#include "voyage_support.hpp"

namespace fleet {
namespace {

using testing::VoyageGame;

struct Harvested {
  int cruisers;
  float minerals, fuel, food, water;
  std::string minerals_line, fuel_line, food_line, water_line;
};

TEST(ResultsBox, ShowsTheGainsAndTheNetFuel) {
  const Harvested cases[] = {
      // 4 cruisers harvest water at "High": 21.6, shown as 21; 1.4 fuel burnt.
      {4, 0, 0, 0, 21.6f, "\x05 0 ", "\x0F -1.4 ", "\x15 0 ", "\x08 21 "},
      // 3 cruisers harvest fuel at factor 0.5 with science 5: 5 gained, 1.05 burnt.
      {3, 0, 5, 0, 0, "\x05 0 ", "\x0F  3.95 ", "\x15 0 ", "\x08 0 "},
      // Gains are cut towards zero; the fuel gain too before the burn.
      {1, 12.95f, 0, 7.5f, 0, "\x05 12 ", "\x0F -.35 ", "\x15 7 ", "\x08 0 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cruisers);
    VoyageGame h;
    Game& g = h.game;
    g.fuel_per_cruiser = 0.35f;
    g.voyage.harvest_cruisers = static_cast<int16_t>(c.cruisers);
    g.gains = GainReport{c.minerals, c.fuel, c.food, c.water, 0};
    results_box(g);

    EXPECT_EQ(h.text_at(6, 23, 35), "\xC9" + std::string(33, '\xCD') + "\xBB");
    for (int row = 7; row <= 17; ++row)
      EXPECT_EQ(h.text_at(row, 23, 35).substr(0, 1) + h.text_at(row, 57, 1), "\xBA\xBA") << row;
    EXPECT_EQ(h.text_at(18, 23, 35), "\xC8" + std::string(33, '\xCD') + "\xBC");
    EXPECT_EQ(h.text_at(7, 23, 35),
              "\xBA"
              "Harvesting Results:" +
                  std::string(14, ' ') + "\xBA");
    EXPECT_EQ(h.fg_at(6, 23), 3);
    EXPECT_EQ(h.fg_at(7, 24), 3);

    struct Line {
      int row, column, colour;
      const std::string& text;
    };
    const Line lines[] = {{8, 25, 7, c.minerals_line},
                          {9, 25, 5, c.fuel_line},
                          {8, 45, 10, c.food_line},
                          {9, 45, 9, c.water_line}};
    for (const auto& l : lines) {
      EXPECT_EQ(h.text_at(l.row, l.column, static_cast<int>(l.text.size()) + 1), l.text + " ");
      EXPECT_EQ(h.fg_at(l.row, l.column), l.colour);
    }
    EXPECT_EQ(h.text_at(11, 24, 18), "Lost Cruisers: 0  ");
    EXPECT_EQ(h.text_at(15, 24, 20), "Sacrificed Crew: 0  ");
    EXPECT_EQ(h.fg_at(11, 24), 3);
    EXPECT_EQ(h.fg_at(15, 24), 3);
  }
}

TEST(ResultsBox, DrawsAnIconPerLostCruiserAndADotPerCrewMember) {
  VoyageGame h;
  Game& g = h.game;
  g.gains.lost_cruisers = 26;
  results_box(g);

  EXPECT_EQ(h.text_at(11, 24, 18), "Lost Cruisers: 26 ");
  EXPECT_EQ(h.text_at(15, 24, 21), "Sacrificed Crew: 468 ");
  EXPECT_EQ(g.gains.lost_cruisers, 26);  // the caller clears it once it has used it

  // An icon whose pen starts at (x, y) has its two white legs below it.
  auto icon_at = [&h](int x, int y) { return h.pixel(x - 1, y + 4) == 15 && h.pixel(x + 1, y + 2) == 15; };
  EXPECT_TRUE(icon_at(195, 185));
  EXPECT_TRUE(icon_at(435, 185));  // the 25th fills the row
  EXPECT_TRUE(icon_at(195, 195));  // the 26th starts a new row
  EXPECT_FALSE(icon_at(205, 195));
  EXPECT_FALSE(icon_at(445, 185));

  // 468 dots: three rows of 130 two pixels apart, and 78 on the fourth.
  EXPECT_EQ(h.pixel(185, 245), 0);
  EXPECT_EQ(h.pixel(187, 245), 10);
  EXPECT_EQ(h.pixel(445, 245), 10);
  EXPECT_EQ(h.pixel(447, 245), 0);
  EXPECT_EQ(h.pixel(187, 251), 10);
  EXPECT_EQ(h.pixel(341, 251), 10);
  EXPECT_EQ(h.pixel(343, 251), 0);
  EXPECT_EQ(g.ui.result_x, 341.0f);
  EXPECT_EQ(g.ui.result_y, 251.0f);
}

}  // namespace
}  // namespace fleet
