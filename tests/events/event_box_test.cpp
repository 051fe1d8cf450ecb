// The message boxes: where each stands and how one is drawn.
#include <gtest/gtest.h>

#include <set>

#include "events/event_fixture.hpp"

namespace fleet::testing {
namespace {

// Each table entry must come back from event_box_of as the very same object, and the ids must make
// kBoxCount distinct values, so a duplicate id fails the final count. Outside the biohealth
// warning the top row is 20 minus the text rows: 7 rows give a top border on 13, text on 14 to 20
// and the bottom border on 21.
TEST(EventBoxTable, EveryBoxEndsOnRow21ButTheBiohealthWarning) {
  std::set<int> ids;
  for (const EventBox& box : event_boxes()) {
    ids.insert(static_cast<int>(box.id));
    EXPECT_EQ(&event_box_of(box.id), &box) << box.name;
    if (box.id == BoxId::WarnBiohealth) {
      EXPECT_EQ(box.top_row, 1);
      EXPECT_EQ(box.bottom_row(), 11);
    } else {
      EXPECT_EQ(box.bottom_row(), 21) << box.name;
      EXPECT_EQ(box.top_row, 20 - static_cast<int>(box.rows.size())) << box.name;
    }
    // Eleven characters exactly fill the inner cells between the borders at columns 47 and 59, the
    // 13 columns box_row reads.
    for (std::string_view row : box.rows) EXPECT_EQ(row.size(), 11u) << box.name << " \"" << row << "\"";
  }
  EXPECT_EQ(ids.size(), static_cast<size_t>(kBoxCount));
}

struct PlacementCase {
  BoxId id;
  int colour, top_row, text_rows;
};

// In every case but WarnBiohealth the top row plus the text rows is 20, e.g. 8 + 12 for the
// traders, which keeps the bottom border on row 21.
TEST(EventBoxTable, PlacementsAndColours) {
  const PlacementCase cases[] = {
      {BoxId::Ev05SurpriseAttack, 4, 13, 7},     {BoxId::Ev50DevilTraders, 12, 8, 12},
      {BoxId::Ev70Static, kDrawnColour, 10, 10}, {BoxId::Ev80Elections, 14, 9, 11},
      {BoxId::Ev80ElectionsSecond, 14, 10, 10},  {BoxId::Ev80bDictator, 4, 10, 10},
      {BoxId::RescueLumari, 9, 10, 10},          {BoxId::RescueQuastrin, 5, 9, 11},
      {BoxId::RescueObrix, 13, 9, 11},           {BoxId::RescueTeveli, 10, 9, 11},
      {BoxId::WarnPopulation, 15, 11, 9},        {BoxId::WarnCondition, 14, 11, 9},
      {BoxId::WarnBiohealth, 4, 1, 9},           {BoxId::AgentSabotage, 15, 12, 8},
      {BoxId::AgentSpySignal, 15, 10, 10},
  };
  for (const PlacementCase& c : cases) {
    const EventBox& box = event_box_of(c.id);
    EXPECT_EQ(box.colour, c.colour) << box.name;
    EXPECT_EQ(box.top_row, c.top_row) << box.name;
    EXPECT_EQ(static_cast<int>(box.rows.size()), c.text_rows) << box.name;
  }
}

// The row above the top border and row 22 stay blank, so drawing writes only the box's own rows.
TEST(EventBoxDrawing, TwelveRowsStandOn8To21AndSevenOn13To21) {
  for (BoxId id : {BoxId::Ev50DevilTraders, BoxId::Ev05SurpriseAttack}) {
    EventGame h;
    const EventBox& box = event_box_of(id);
    event_box(h.game, id);
    expect_box(h, box, box.colour);
    EXPECT_EQ(h.box_row(box.top_row - 1), std::string(13, ' ')) << box.name;
    EXPECT_EQ(h.box_row(22), std::string(13, ' ')) << box.name;
    // The new line after the bottom border leaves the cursor below it.
    EXPECT_EQ(h.platform.page().row, 22);
    EXPECT_EQ(h.platform.page().column, 1);
  }
  EXPECT_EQ(event_box_of(BoxId::Ev50DevilTraders).top_row, 8);
  EXPECT_EQ(event_box_of(BoxId::Ev05SurpriseAttack).top_row, 13);
}

TEST(EventBoxDrawing, ClearsNothingAroundItAndKeepsTheBackground) {
  EventGame h;
  Platform& p = h.platform;
  p.set_text_colour(7);
  // Colour-7 filler over columns 40 to 64, rows 7 to 22, shows which cells the box writes.
  for (int r = 7; r <= 22; ++r) p.print_at(r, 40, std::string(25, 'x'));
  event_box(h.game, BoxId::Ev10LabExplosion);
  // A taller box drawn first keeps its upper rows above a later, shorter one.
  EXPECT_EQ(h.text_at(11, 40, 25), std::string(25, 'x'));
  for (int r = 12; r <= 21; ++r) {
    // Columns 40 to 46 and 60 to 64 keep their filler on every box row.
    EXPECT_EQ(h.text_at(r, 40, 7), std::string(7, 'x')) << r;
    EXPECT_EQ(h.text_at(r, 60, 5), std::string(5, 'x')) << r;
    // A cell inside the box keeps background 0.
    EXPECT_EQ(p.page().cell(r, 50).bg, 0) << r;
  }
  expect_box(h, event_box_of(BoxId::Ev10LabExplosion), 3);
}

// The call clears the spy roll and the armed sabotage and sets all three warned flags to 1, while
// the event roll and the stat total stay as they were.
TEST(EventBoxDrawing, CancellingDropsAgentsAndUsesUpWarnings) {
  EventGame h;
  EventTriggers& t = h.game.triggers;
  // The designated initializer leaves the warned flags at 0, so any 1 afterward comes from the
  // call.
  t = EventTriggers{.event_roll = 37, .spy_roll = 1, .sabotage_pending = 1, .stat_total = 600};
  cancel_agents_and_warnings(h.game);
  EXPECT_EQ(t.spy_roll, 0);
  EXPECT_EQ(t.sabotage_pending, 0);
  EXPECT_EQ(t.population_warned, 1);
  EXPECT_EQ(t.condition_warned, 1);
  EXPECT_EQ(t.biohealth_warned, 1);
  EXPECT_EQ(t.event_roll, 37);
  EXPECT_EQ(t.stat_total, 600);
}

}  // namespace
}  // namespace fleet::testing
