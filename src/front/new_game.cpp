// The captain's name and the intro crawl that lead into a new game.
#include <array>
#include <string_view>

#include "fleet/fleet.hpp"
#include "front/front.hpp"

namespace fleet {

namespace {

// Item 0 is one character longer than a row: its last blank wraps onto the
// row below, which leaves the one-row gap before item 1.
constexpr std::string_view kStoryOpening =
    " In the Earth year 2109 the Zeth-Ul, a sub-species of the alien Ix-Vath race,    ";
static_assert(kStoryOpening.size() == 81);

// Items 1 to 24: the story lines with an empty item before each of lines 3
// to 13; item 25 is the closing prompt.
constexpr std::array<std::string_view, 24> kStoryItems = {{
    " invade the Sol star system and attack the human home world. Having already     ", "",
    " defeated the Drun-Ox, the Zeth-Ul are left unopposed to enact their Undying    ", "",
    " Covenant of cleansing all sentient life. Within days humanity is almost        ", "",
    " extinct, its colonies vaporised. Suddenly though, an alien species calling     ", "",
    " itself the Teveli appears via wormhole, granting humanity a jump gate engine,  ", "",
    " pre-programmed with 100 galactic systems. The Zeth-Ul follow, but at the end  ",  "",
    " of this trail is humanity`s salvation and answers. Lead the last remnants of ",   "",
    " Earth`s fleet to safety, avoiding the Zeth-Ul while managing scant resources.",   "",
    " As the survivors prepare to jump and leave Sol, a scientist reports something",   "",
    " strange... Unexplained readings, as if the fabric of space-time itself        ",  "",
    " has been compromised recently. No time to dwell on this fact: a Zeth-Ul       ",  "",
    " Scourger vessel is turning for another attack run on the Earth flagship!      ",  "",
}};
static_assert(kStoryItems[0].size() == 80 && kStoryItems[2].size() == 80 && kStoryItems[10].size() == 79 &&
              kStoryItems[12].size() == 78 && kStoryItems[14].size() == 78 && kStoryItems[16].size() == 78 &&
              kStoryItems[18].size() == 79 && kStoryItems[22].size() == 79);

constexpr std::string_view kClosingPrompt =
    " Hit enter to begin...                                                       ";
static_assert(kClosingPrompt.size() == 77);
constexpr int kClosingItem = 25;

// Nothing is printed below this row but item 0's wrapped blank.
constexpr int kLowestStoryRow = 27;

void name_entry(Game& g) {
  stop_all_music(g);
  g.p.stop_sound(g.sounds.snd_intro);
  g.p.set_screen_mode_16();
  g.p.draw_line(0, 0, 640, 480, 0, LineKind::FilledBox);
  g.p.set_text_colour(15);
  g.p.set_text_cursor(10, 20);
  g.p.print_text("Type your name please... ", false);
  g.voyage.captain_name = g.p.input_line_name();
}

// One step of the crawl: the story as it stands with its first line on
// `intro_row`; item k lands on row intro_row + k + 1.
void print_crawl_step(Game& g) {
  const int top = g.ui.intro_row;
  if (top > kLowestStoryRow) return;
  g.p.set_text_cursor(top, 1);
  g.p.print_text(kStoryOpening, true);
  for (int k = 1; k <= kClosingItem; ++k) {
    if (top + k + 1 > kLowestStoryRow) break;
    if (k == kClosingItem) {
      g.p.print_text(kClosingPrompt, false);
      g.ui.enter_reply = g.p.input_line_text();
    } else {
      g.p.print_text(kStoryItems[size_t(k - 1)], true);
    }
  }
}

void intro_crawl(Game& g) {
  g.p.set_screen_mode(g.p.create_image(640, 480));
  g.intro_image = g.p.load_image("data\\intro.jpg");
  g.p.put_image(0, 0, g.intro_image);

  g.ui.intro_row = 29;
  g.p.loop_sound(g.sounds.mus_danger);  // it plays on into the game
  for (;;) {
    print_crawl_step(g);
    g.ui.intro_row = store16(double(g.ui.intro_row) - 2.0);
    // A key during the wait ends it early and is then taken below, so each
    // key press shortens one wait; Esc ends the crawl.
    g.p.wait_seconds(3);
    const std::string key = g.p.poll_key();
    if (g.ui.intro_row <= 0 || key == kKeyEsc) break;
  }
  g.p.free_image(g.intro_image);
}

}  // namespace

Scene new_game(Game& g) {
  name_entry(g);
  intro_crawl(g);
  return Scene::InitialState;
}

}  // namespace fleet
