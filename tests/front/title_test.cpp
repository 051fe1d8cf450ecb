// The accent-colour choice and the title menu.
#include <gtest/gtest.h>

#include "front/credit_lines.hpp"
#include "front_support.hpp"

namespace fleet {
namespace {

using testing::FrontGame;

std::string glyph(int code) { return std::string(1, char(code)); }

TEST(ColourChoice, DrawsTheBlocksAndTextsOnTheLoadingPage) {
  FrontGame f;
  f.platform.print_at(5, 5, "Loading...");
  f.keys("space");
  Scene next{};
  ASSERT_EQ(f.run(choose_ui_colour, &next), FrontGame::Ended::No);
  EXPECT_EQ(next, Scene::Title);
  for (int k = 2; k <= 15; ++k) {
    EXPECT_EQ(f.text_at(11, 2 * k + 18, 1), glyph(219)) << k;
    EXPECT_EQ(f.fg_at(11, 2 * k + 18), k);
  }
  EXPECT_EQ(f.text_at(11, 21, 1), " ");  // no block for colours 0 and 1
  EXPECT_EQ(f.row(5).substr(4, 67), "Please press ALT and ENTER on your keyboard to CHANGE SCREEN MODES.");
  EXPECT_EQ(f.row(6).substr(4, 67), "        Fullscreen, 4:3 mode, with blurring is recommended!        ");
  EXPECT_EQ(f.row(15).substr(4, 65), "Select colour with left/right keys and press SPACE bar to select.");
  EXPECT_EQ(f.text_at(12, 24, 1), glyph(24));
  EXPECT_EQ(f.fg_at(12, 24), 5);
  EXPECT_EQ(f.game.ui.ui_colour, 3);
  EXPECT_EQ(f.game.ui.confirm_count, 0);
}

TEST(ColourChoice, LeftAndRightWrapAndOnlySpaceConfirms) {
  struct Case {
    const char* keys;
    int colour;
  };
  const Case cases[] = {
      {"space", 3},
      {"left space", 2},
      {"left left space", 15},  // below 2 wraps to 15
      {"right right right right right right right right right right right right space", 15},
      {"left left right space", 2},    // above 15 wraps to 2
      {"enter enter right space", 4},  // Enter does nothing here
      {"\"a\" up down right space", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    FrontGame f;
    f.game.ui.ui_colour = 9;  // the screen starts from 3 whatever was chosen before
    f.keys(c.keys);
    ASSERT_EQ(f.run(choose_ui_colour), FrontGame::Ended::No);
    EXPECT_EQ(f.game.ui.ui_colour, c.colour);
    // One arrow, under the chosen block; the earlier ones are erased.
    for (int k = 2; k <= 15; ++k)
      EXPECT_EQ(f.text_at(12, 2 * k + 18, 1), k == c.colour ? glyph(24) : " ") << k;
    EXPECT_TRUE(f.backend.script_used_up());
  }
}

TEST(ColourChoice, EnterAloneKeepsWaitingAndEscEndsTheProgram) {
  FrontGame waiting;
  waiting.keys("enter enter");
  EXPECT_EQ(waiting.run(choose_ui_colour), FrontGame::Ended::Script);

  FrontGame esc;
  esc.keys("right esc enter");  // the program ends after one more key
  EXPECT_EQ(esc.run(choose_ui_colour), FrontGame::Ended::Program);
  EXPECT_EQ(esc.game.ui.ui_colour, 4);
}

TEST(Title, ShowsThePictureMenuAndCreditsWithTheTitleMusic) {
  FrontGame f;
  f.keys("");
  EXPECT_EQ(f.run(title_screen), FrontGame::Ended::Script);
  EXPECT_FALSE(f.platform.sixteen_colour_shown());
  EXPECT_EQ(f.sounds(), testing::joined(testing::kStopAllMusic, {"loop mus_title", "play snd_intro"}));
  EXPECT_LT(f.game.title_image, -1);  // the picture loaded
  EXPECT_EQ(f.text_at(22, 30, 1), glyph(16));
  EXPECT_EQ(f.text_at(22, 32, 17), "Continue Old Game");
  EXPECT_EQ(f.text_at(24, 32, 14), "Start New Game");
  EXPECT_EQ(f.text_at(26, 32, 12), "Instructions");
  EXPECT_EQ(f.text_at(28, 32, 7), "Credits");
  EXPECT_EQ(f.text_at(27, 2, std::string(kCreditLines[0]).size()), kCreditLines[0]);
  EXPECT_EQ(f.text_at(28, 2, std::string(kCreditLines[1]).size()), kCreditLines[1]);
  EXPECT_EQ(f.text_at(27, 59, std::string(kCreditLines[2]).size()), kCreditLines[2]);
  EXPECT_EQ(f.text_at(28, 59, std::string(kCreditLines[3]).size()), kCreditLines[3]);
  // White on black cells over the picture.
  const Page& page = f.platform.page();
  EXPECT_EQ(page.rgb(31 * 8 + 1, 21 * 16 + 1) & 0xFFFFFF, 0u);
}

TEST(Title, TheMenuWrapsBothWaysAndSpaceOrEnterChooses) {
  struct Case {
    const char* keys;
    Scene road;
  };
  const Case cases[] = {
      {"enter", Scene::LoadGame},
      {"down space", Scene::NewGame},
      {"down down enter", Scene::Instructions},
      {"up enter", Scene::Credits},                    // up from the first entry wraps to the last
      {"down down down down space", Scene::LoadGame},  // down from the last wraps to the first
      {"up up up up up space", Scene::Credits},
      {"left right \"x\" tab enter", Scene::LoadGame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    FrontGame f;
    f.keys(c.keys);
    Scene next{};
    ASSERT_EQ(f.run(title_screen, &next), FrontGame::Ended::No);
    EXPECT_EQ(next, c.road);
    EXPECT_EQ(f.game.ui.confirm_count, 0);
    EXPECT_EQ(f.game.ui.menu_step, 0);
    // The marker stands on the chosen entry alone; choosing the saved games
    // erases it, since their box is printed over this picture.
    for (int row : {22, 24, 26, 28}) {
      const bool marked = row == f.game.ui.cursor_row && c.road != Scene::LoadGame;
      EXPECT_EQ(f.text_at(row, 30, 1), marked ? glyph(16) : " ") << row;
    }
  }
}

TEST(Title, EscEndsTheProgram) {
  FrontGame f;
  f.keys("down esc enter");
  EXPECT_EQ(f.run(title_screen), FrontGame::Ended::Program);
}

TEST(Title, AHundredVisitsHoldNoMorePicturesThanOne) {
  FrontGame f;
  // Every road away from the title, again and again; the load chooser's
  // road keeps the picture for the start of play or the next visit.
  const char* roads[] = {"enter", "down enter", "down down enter", "up enter"};
  size_t held_after_first = 0;
  for (int visit = 0; visit < 100; ++visit) {
    f.keys(roads[visit % 4]);
    ASSERT_EQ(f.run(title_screen), FrontGame::Ended::No);
    // The title picture is gone once the title is left, except on the way
    // to the load chooser; the picture page is still shown.
    EXPECT_EQ(f.platform.images_held(), visit % 4 == 0 ? 2u : 1u) << visit;
    if (visit == 0) held_after_first = f.platform.images_held();
    if (visit % 3 == 1) f.platform.set_screen_mode_16();  // as the screens after it do
  }
  EXPECT_EQ(held_after_first, 2u);
  f.keys("enter");
  ASSERT_EQ(f.run(title_screen), FrontGame::Ended::No);
  f.platform.free_image(f.game.title_image);  // what the start of play does
  f.platform.set_screen_mode_16();
  EXPECT_EQ(f.platform.images_held(), 0u);
}

}  // namespace
}  // namespace fleet
