// The instructions screen.
#include <gtest/gtest.h>

#include "front_support.hpp"

namespace fleet {
namespace {

using testing::FrontGame;

// One expected row of the instructions: its foreground colour and its text.
struct Row {
  int colour;
  std::string text;
};

// The 28 rows as the player reads them.
const Row kRows[28] = {
    {15, "The Teveli give you one goal: reach warp #100 alive. Everything affects all."},
    {15, ""},
    {15, "Roster costs & rewards are estimates for the obvious. Entertainers boost morale"},
    {15, "but so do medical personnel at a slower speed. Monitor the roster and avoid crew"},
    {15, "working on unnecessary tasks, such as hull repairs when condition is above 90."},
    {15, "Think logically about interactions. Police improve law & order, but too many and"},
    {15, "civilians see it as draconian. Try to find the sweet spot. Recycling & research"},
    {15, "are two of the most important jobs; try to keep them maxxed. Training too."},
    {15, ""},
    {15, "Do not ignore the danger of crew brainwashed by the Zeth-Ul. A cult has formed,"},
    {15, "venerating them. They will sabotage things. Too many spies though causes unrest."},
    {15, "Be careful, as fate will prey upon the successful. But if you screw up, don't"},
    {15, "worry either - other alien refugees of the Ix-Vath may help you."},
    {15, ""},
    {15, "Game over occurs when survivors total 0. If there are no free personnel and crew"},
    {15, "are killed, 50 are released from each job. The same after you build a cruiser."},
    {15, ""},
    {10, "FOOD: feeds crew and animals. Those in training eat more. Scarcity causes riots."},
    {9, "WATER: drinking and sanitation, but also industries like repair and hydroponics."},
    {5, "FUEL: used in cruisers and running the fleet. Scrap cruisers to recoup some."},
    {7, "MINERALS and CHEMICALS: used by everything. (Iron, hydrogen, sodium, etc.)"},
    {14, "FLEET CONDITION: hulls, cruisers, etc. An approximation of all. If it hits 0,"},
    {14, "crew will start dying. Affects dog fight outcomes too."},
    {12, "MORALE: affects most things, from performance to general health, to law & order."},
    {4, "BIOHEALTH: integrity of all life in the fleet. Hit 0 and it starts dying."},
    {13, "SKILLS: governs repairs, manufacturing, harvesting, and dog fighting!"},
    {6, "LAW & ORDER: the higher the better. Do you like crime, or safe living?"},
    {3, "SCIENCE: this is space, so this is the most important stat. Affects all!"},
};

// Screen rows are 80 columns, so the expected text is padded with spaces to that width.
std::string padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

// Each row of text on screen row `row`, in its colour.
void expect_row(const FrontGame& f, int row, const Row& want) {
  EXPECT_EQ(f.row(row), padded(want.text)) << "row " << row;
  if (!want.text.empty()) {
    // Only the first and last characters of non-empty rows are colour-checked; blank rows have no
    // text whose colour matters.
    EXPECT_EQ(f.fg_at(row, 1), want.colour) << "row " << row;
    EXPECT_EQ(f.fg_at(row, int(want.text.size())), want.colour) << "row " << row;
  }
}

TEST(Instructions, RowsInTheirColoursWithThePromptOnRow29) {
  FrontGame f;
  // A picture page left up shows that the screen switches to a 16-colour page of its own.
  f.platform.set_screen_mode(f.platform.create_image(640, 480));  // left from the title picture
  f.keys("");
  EXPECT_EQ(f.run(show_instructions), FrontGame::Ended::Script);
  ASSERT_TRUE(f.platform.sixteen_colour_shown());
  // Palette entry 5 is the colour of the FUEL row.
  EXPECT_EQ(f.platform.page().palette[5], 0xFFA200u);  // the FUEL row is orange
  for (int r = 1; r <= 28; ++r) expect_row(f, r, kRows[r - 1]);
  EXPECT_EQ(f.row(29).substr(0, 13), "Push Enter...");
  EXPECT_EQ(f.fg_at(29, 1), 15);
  // Opening stops the intro and starts the Teveli voice; nothing stops while the prompt waits.
  EXPECT_EQ(f.sounds(), (std::vector<std::string>{"stop snd_intro", "play snd_teveli2"}));
}

TEST(Instructions, EnterScrollsThePromptUpAndGoesBackToTheTitle) {
  FrontGame f;
  f.keys("\"ok\" enter");
  Scene next{};
  ASSERT_EQ(f.run(show_instructions, &next), FrontGame::Ended::No);
  EXPECT_EQ(next, Scene::Title);
  EXPECT_EQ(f.game.ui.ack_input, "ok");
  // The line's closing new line moved rows 2..29 up one.
  for (int r = 1; r <= 27; ++r) expect_row(f, r, kRows[r]);
  EXPECT_EQ(f.row(28).substr(0, 15), "Push Enter...ok");
  EXPECT_EQ(f.row(29), std::string(80, ' '));
  // Leaving stops the voice started on opening.
  EXPECT_EQ(f.sounds(), (std::vector<std::string>{"stop snd_intro", "play snd_teveli2", "stop snd_teveli2"}));
}

TEST(Instructions, EscAtThePromptIsTypedAndOnlyEnterLeaves) {
  FrontGame f;
  f.keys("esc space");
  EXPECT_EQ(f.run(show_instructions), FrontGame::Ended::Script);
  // Esc is echoed as the character 0x1b followed by the typed space, rather than leaving the
  // screen.
  EXPECT_EQ(f.row(29).substr(0, 15), "Push Enter...\x1b ");

  FrontGame g;
  g.keys("esc enter");
  Scene next{};
  ASSERT_EQ(g.run(show_instructions, &next), FrontGame::Ended::No);
  EXPECT_EQ(next, Scene::Title);
  // The answer kept is the esc character itself, since only enter ends the input.
  EXPECT_EQ(g.game.ui.ack_input, "\x1b");
}

}  // namespace
}  // namespace fleet
