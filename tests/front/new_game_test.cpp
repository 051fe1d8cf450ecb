// The captain's name and the intro crawl.
#include <gtest/gtest.h>

#include <string>

#include "front_support.hpp"

namespace fleet {
namespace {

using testing::FrontGame;

// Keys from the name's Enter to the end of a crawl left to run: no key in
// fourteen waits, Enter at the closing prompt, no key in the last wait.
std::string crawl_without_keys() {
  std::string keys;
  for (int step = 1; step <= 14; ++step) keys += " wait:0";
  return keys + " enter wait:0";
}

// Types `name` straight into the key queue (a script cannot type a double
// quote), then runs the rest of the script.
void type_name(FrontGame& f, const std::string& name, const std::string& script) {
  for (char c : name) f.platform.keys().push(KeyCode::from_text(std::string(1, c)));
  f.keys(script);
}

TEST(CaptainName, NameRules) {
  struct Case {
    const char* typed;
    const char* name;
  };
  const Case cases[] = {
      {"", ""},  // an empty name is accepted
      {"Ann Lee", "Ann Lee"},
      {"Jo,e", "Joe"},       // a comma is refused
      {"Jo\"e", "Joe"},      // so is a double quote after the first character
      {"\"Jo,e\"", "Jo,e"},  // a quoted name keeps its comma
      {"\"Jo\"e", "Jo"},     // nothing follows the closing quote
      {"\"a,b\"\"", "a,b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    FrontGame f;
    type_name(f, c.typed, "enter esc");
    Scene next{};
    ASSERT_EQ(f.run(new_game, &next), FrontGame::Ended::No);
    EXPECT_EQ(next, Scene::InitialState);
    EXPECT_EQ(f.game.voyage.captain_name, c.name);
  }
}

TEST(CaptainName, AskedOnAFreshPageWithTheMusicStopped) {
  FrontGame f;
  f.platform.set_palette_entry(5, kOrange);
  f.platform.set_screen_mode(f.platform.create_image(640, 480));  // the title's picture page
  f.keys("\"Vega\"");
  EXPECT_EQ(f.run(new_game), FrontGame::Ended::Script);
  ASSERT_TRUE(f.platform.sixteen_colour_shown());
  EXPECT_EQ(f.text_at(10, 20, 29), "Type your name please... Vega");
  EXPECT_EQ(f.fg_at(10, 20), 15);
  EXPECT_EQ(f.platform.page().palette[5], 0xAA00AAu);  // the default palette
  EXPECT_EQ(f.sounds(), testing::joined(testing::kStopAllMusic, {"stop snd_intro"}));
}

TEST(IntroCrawl, FifteenStepsAndFortyFiveSecondsWithoutEsc) {
  // Without keys, or with a key in every wait: each key ends one wait early
  // on the desktop, but none skips a step.
  std::string with_keys;
  for (int step = 1; step <= 14; ++step) with_keys += " \"x\"";
  with_keys += " enter space";
  for (const std::string& crawl : {crawl_without_keys(), with_keys}) {
    SCOPED_TRACE(crawl);
    FrontGame f;
    f.keys("enter" + crawl);
    const double start = f.backend.clock();
    Scene next{};
    ASSERT_EQ(f.run(new_game, &next), FrontGame::Ended::No);
    EXPECT_EQ(next, Scene::InitialState);
    EXPECT_EQ(f.backend.clock() - start, 45.0);
    EXPECT_EQ(f.game.ui.intro_row, -1);
    EXPECT_TRUE(f.backend.script_used_up());
    EXPECT_EQ(f.sounds(), testing::joined(testing::kStopAllMusic, {"stop snd_intro", "loop mus_danger"}));
    // The crawl's picture page stays shown into the new game; the picture
    // itself is released.
    EXPECT_FALSE(f.platform.sixteen_colour_shown());
    EXPECT_EQ(f.platform.images_held(), 1u);
  }
}

TEST(IntroCrawl, TheLastStepShowsTheStoryOnRows1To25AndThePromptOnRow27) {
  FrontGame f;
  f.keys("enter" + crawl_without_keys());
  ASSERT_EQ(f.run(new_game), FrontGame::Ended::No);
  const std::string opening =
      " In the Earth year 2109 the Zeth-Ul, a sub-species of the alien Ix-Vath race,    ";
  EXPECT_EQ(f.row(1), opening.substr(0, 80));
  EXPECT_EQ(f.row(2).substr(0, 1), " ");  // item 0's wrapped blank
  struct Line {
    int row;
    const char* start;
  };
  const Line lines[] = {
      {3, " invade the Sol star system"},   {5, " defeated the Drun-Ox"},
      {7, " Covenant of cleansing"},        {9, " extinct, its colonies"},
      {11, " itself the Teveli"},           {13, " pre-programmed with 100"},
      {15, " of this trail is humanity`s"}, {17, " Earth`s fleet to safety"},
      {19, " As the survivors prepare"},    {21, " strange... Unexplained"},
      {23, " has been compromised"},        {25, " Scourger vessel is turning"},
  };
  for (const Line& l : lines) {
    const std::string start = l.start;
    EXPECT_EQ(f.row(l.row).substr(0, start.size()), start) << "row " << l.row;
  }
  EXPECT_EQ(f.row(27), " Hit enter to begin..." + std::string(58, ' '));
  EXPECT_EQ(f.row(28).substr(1), std::string(79, ' '));
  // White on black cells over the picture.
  EXPECT_EQ(f.platform.page().cell(3, 2).fg, 15);
}

TEST(IntroCrawl, EscInTheFirstWaitShowsNoStory) {
  FrontGame f;
  f.keys("enter esc");
  const double start = f.backend.clock();
  ASSERT_EQ(f.run(new_game), FrontGame::Ended::No);
  EXPECT_EQ(f.backend.clock() - start, 3.0);
  EXPECT_EQ(f.game.ui.intro_row, 27);
  for (int r = 1; r <= 29; ++r) EXPECT_EQ(f.row(r), std::string(80, ' ')) << r;
  EXPECT_EQ(f.platform.images_held(), 1u);
}

TEST(IntroCrawl, EscAtTheClosingPromptIsTypedAsACharacter) {
  std::string keys = "enter";
  for (int step = 1; step <= 14; ++step) keys += " wait:0";
  keys += " esc enter esc";  // the Esc after Enter ends the last wait like any key
  FrontGame f;
  f.keys(keys);
  ASSERT_EQ(f.run(new_game), FrontGame::Ended::No);
  EXPECT_EQ(f.game.ui.enter_reply, "\x1b");
  EXPECT_EQ(f.game.ui.intro_row, -1);
  EXPECT_TRUE(f.backend.script_used_up());
}

}  // namespace
}  // namespace fleet
