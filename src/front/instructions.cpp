// The instructions screen.
#include <array>

#include "fleet/fleet.hpp"
#include "front/front.hpp"

namespace fleet {

namespace {

// Pairs a palette index with one row of text, so each row of the screen can carry its own colour.
struct InstructionLine {
  int colour;
  const char* text;  // "" for a blank row
};

// Rows 1 to 28, each printed with a new line in its own colour.
constexpr std::array<InstructionLine, 28> kInstructionLines = {{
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
}};

}  // namespace

// The title's intro sound is stopped first so that only the Teveli voice plays under this screen;
// the voice is stopped again before going back to the title.
Scene show_instructions(Game& g) {
  g.p.stop_sound(g.sounds.snd_intro);
  g.p.play_sound(g.sounds.snd_teveli2);

  g.p.set_screen_mode_16();
  // Colour 5, used by the FUEL row, is set to kOrange only after the switch into the 16-colour
  // mode, so that row shows in that colour.
  g.p.set_palette_entry(5, kOrange);
  // Clears the whole 640 by 480 page to colour 0, so nothing from the title screen shows behind
  // the text.
  g.p.draw_line(0, 0, 640, 480, 0, LineKind::FilledBox);
  g.p.set_text_colour(15);

  // The cursor is placed only once: each entry moves down a row, so the 28 entries fill rows 1 to
  // 28 and leave row 29 free for the prompt.
  g.p.set_text_cursor(1, 1);
  for (const InstructionLine& line : kInstructionLines) {
    g.p.set_text_colour(line.colour);
    g.p.print_text(line.text, true);
  }

  g.p.set_text_colour(15);
  g.p.set_text_cursor(29, 1);
  g.p.print_text("Push Enter...", false);
  // What is typed goes into ack_input but is never checked here; the line only waits for Enter.
  g.ui.ack_input = g.p.input_line_text();

  // The voice is stopped before returning, so it does not carry on into the title screen.
  g.p.stop_sound(g.sounds.snd_teveli2);
  return Scene::Title;
}

}  // namespace fleet
