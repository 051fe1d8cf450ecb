// The game-over and win screens, the credits and the restart.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "front_support.hpp"

namespace fleet {
namespace {

using testing::FrontGame;
using testing::joined;
using testing::kStopAllMusic;

// The voice stops that every ending issues after the music and the intro stop.
const std::vector<std::string> kStopVoices = {"stop snd_teveli2", "stop snd_glorvenic", "stop snd_obrix",
                                              "stop snd_lumari",  "stop snd_quastrin",  "stop snd_varsko"};

// All music is stopped first, then the intro, then the six voices.
std::vector<std::string> stops_of_an_ending() {
  return joined(joined(kStopAllMusic, {"stop snd_intro"}), kStopVoices);
}

TEST(GameOver, SoundsInOrderPictureAndPrompt) {
  FrontGame f;
  f.keys("");
  EXPECT_EQ(f.run(game_over_screen), FrontGame::Ended::Script);
  EXPECT_EQ(f.sounds(), joined(stops_of_an_ending(), {"play snd_zeth2", "play snd_ending2"}));
  // The game-over picture stays up, so no 16-colour page is shown.
  EXPECT_FALSE(f.platform.sixteen_colour_shown());
  EXPECT_EQ(f.text_at(1, 1, 22), "You died... Hit enter ");

  FrontGame g;
  g.keys("\"ok\" enter");
  Scene next{};
  ASSERT_EQ(g.run(game_over_screen, &next), FrontGame::Ended::No);
  EXPECT_EQ(next, Scene::Credits);
  EXPECT_EQ(g.sounds(), joined(stops_of_an_ending(),
                               {"play snd_zeth2", "play snd_ending2", "stop snd_ending2", "stop snd_zeth2"}));
  EXPECT_EQ(g.platform.images_held(), 1u);  // the picture released, its page still shown
  EXPECT_EQ(g.game.ui.ack_input, "");       // what is typed here is never kept
}

TEST(Win, SoundsInOrderWithTheVolumesPictureAndPrompt) {
  FrontGame f;
  f.keys("\"yes\" enter");
  Scene next{};
  ASSERT_EQ(f.run(win_screen, &next), FrontGame::Ended::No);
  EXPECT_EQ(next, Scene::Credits);
  EXPECT_EQ(f.sounds(), joined(stops_of_an_ending(), {"volume snd_hunam", "volume snd_ending1",
                                                      "loop snd_ending1", "play snd_hunam"}));
  const auto& log = f.backend.sounds().log();
  const size_t volumes = stops_of_an_ending().size();
  // The two volume operations come right after the stops: 1.0 for snd_hunam and 0.2 for
  // snd_ending1, both set before either sound starts.
  EXPECT_EQ(log[volumes].gain, 1.0f);
  EXPECT_EQ(log[volumes + 1].gain, 0.2f);
  EXPECT_EQ(f.text_at(1, 1, 42), "You win! Hit enter to see the credits! yes");
  // Unlike game over, the win screen keeps the typed answer.
  EXPECT_EQ(f.game.ui.ack_input, "yes");
  EXPECT_EQ(f.platform.images_held(), 1u);
}

TEST(Credits, SoundsPromptAndAnswers) {
  struct Case {
    const char* keys;
    bool restarts;
  };
  // The program ends after one more key ("Press any key to continue").
  const Case cases[] = {
      {"\"y\" enter", true},          {"\"Y\" enter enter", false}, {"\"n\" enter enter", false},
      {"\"yes\" enter enter", false}, {"enter enter", false},       {"\"x\" backspace \"y\" enter", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    FrontGame f;
    f.keys(c.keys);
    Scene next{};
    const FrontGame::Ended ended = f.run(credits_screen, &next);
    if (c.restarts) {
      ASSERT_EQ(ended, FrontGame::Ended::No);
      EXPECT_EQ(next, Scene::RestartProgram);
    } else {
      EXPECT_EQ(ended, FrontGame::Ended::Program);
      EXPECT_EQ(f.text_at(30, 1, 25), "Press any key to continue");
    }
    EXPECT_EQ(f.text_at(28, 15, 17), "Go to title? y/n ");
    // Both outcomes stop the ending sounds and loop, then stop, the credits music.
    EXPECT_EQ(f.sounds(), joined(stops_of_an_ending(), {"stop snd_ending1", "stop snd_hunam",
                                                        "loop mus_credits", "stop mus_credits"}));
  }
}

TEST(Credits, TheAnswerIsTypedAtColumn32) {
  FrontGame f;
  f.keys("\"n\"");
  EXPECT_EQ(f.run(credits_screen), FrontGame::Ended::Script);
  // Column 32 follows the 17-character prompt that starts at column 15.
  EXPECT_EQ(f.text_at(28, 32, 1), "n");
}

// Runs the trampoline from `s` until `until` is reached.
void run_until(FrontGame& f, Scene s, Scene until, const std::function<void(Scene)>& at_each = {}) {
  // The cap of 20 screens ends a trampoline loop as a failure instead of a hang. The callback sees
  // each scene before it runs.
  for (int screens = 0; s != until; ++screens) {
    ASSERT_LT(screens, 20) << scene_name(s);
    if (at_each) at_each(s);
    s = dispatch(s, f.game);
  }
}

TEST(Restart, YesGoesBackToLoadingAndANewGameKeepsWhatTheLastOneLeft) {
  FrontGame f;
  Game& g = f.game;
  testing::set_new_game_values(g, 17);
  g.ui.ui_colour = 9;
  g.voyage.captain_name = "Old";
  g.rescue = RescueFlags{1, 1, 0, 1};
  g.voyage.enemy_cruisers = 4;
  g.voyage.harvest_cruisers = 3;
  g.voyage.from_menu_exit = 1;
  g.triggers.event_roll = 35;
  g.triggers.spy_roll = 2;
  g.triggers.sabotage_pending = 1;
  g.danger_music_on = 1;
  // Leaves an image page up, so the loading screen has to replace it with a fresh 16-colour page.
  f.platform.set_screen_mode(f.platform.create_image(640, 480));  // the game-over picture page

  // Enter at "You died", back to the start, colour 4, a new game named "New", the crawl cut short.
  f.keys("enter \"y\" enter right space down enter \"New\" enter esc");
  bool loading_checked = false;
  run_until(f, Scene::GameOver, Scene::MainLoop, [&](Scene s) {
    // ChooseColour runs right after the loading page is drawn, so this is the one point where that
    // page can be checked.
    if (s != Scene::ChooseColour) return;
    // A fresh 16-colour page with "Loading..." and palette entry 5 orange.
    EXPECT_TRUE(f.platform.sixteen_colour_shown());
    EXPECT_EQ(f.platform.page().palette[5], 0xFFA200u);
    EXPECT_EQ(f.text_at(5, 5, 10), "Loading...");
    // A blank row 1 shows the page was cleared rather than drawn over the old one.
    EXPECT_EQ(f.text_at(1, 1, 10), std::string(10, ' '));
    loading_checked = true;
  });
  EXPECT_TRUE(loading_checked);

  EXPECT_EQ(g.ui.ui_colour, 4);
  EXPECT_EQ(g.voyage.captain_name, "New");
  EXPECT_GE(g.counts.population, 6001);
  // The rescue flags, the voyage counters, the triggers and the danger flag all carry over from
  // the old game, while colour, name and population come from the new one.
  EXPECT_EQ(g.rescue.teveli_returned, 1);
  EXPECT_EQ(g.rescue.obrix_met, 1);
  EXPECT_EQ(g.rescue.quastrin_met, 0);
  EXPECT_EQ(g.rescue.lumari_joined, 1);
  EXPECT_EQ(g.voyage.enemy_cruisers, 4);
  EXPECT_EQ(g.voyage.harvest_cruisers, 3);
  EXPECT_EQ(g.voyage.from_menu_exit, 1);
  EXPECT_EQ(g.triggers.event_roll, 35);
  EXPECT_EQ(g.triggers.spy_roll, 2);
  EXPECT_EQ(g.triggers.sabotage_pending, 1);
  EXPECT_EQ(g.danger_music_on, 1);
  // Only the command screen's page is left: every picture on the way was
  // released.
  EXPECT_EQ(f.platform.images_held(), 0u);
}

}  // namespace
}  // namespace fleet
