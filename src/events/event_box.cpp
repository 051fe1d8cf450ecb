// The small framed message boxes at the right of the star map, and the table
// that places every one of them.
#include <array>
#include <string>

#include "events/events.hpp"

namespace fleet {

namespace {

using Rows = std::string_view;

// Every row text is eleven characters, the width between the two vertical borders. This box's
// seven rows placed at top row 13 end on row 13 + 7 + 1 = 21, which is the row the table comment
// gives.
constexpr std::array<Rows, 7> kEv05 = {" Somehow   ", " they found", " the fleet.", " It's a    ",
                                       " surprise  ", " attack!   ", " Hit ENT   "};
// Eight rows at top row 12 also close on row 12 + 8 + 1 = 21. Longer texts sit higher in the table
// so that their bottom border stays on the same row.
constexpr std::array<Rows, 8> kEv10 = {" One of the", " science   ", " labs blew ", " up due to ",
                                       " negligent ", " behaviour.", " Its data  ", " was lost. "};
constexpr std::array<Rows, 8> kEv15 = {" Dysentry  ", " sweeps    ", " through   ", " the fleet ",
                                       " wiping out", " health,   ", " food, and ", " water.    "};
constexpr std::array<Rows, 8> kEv20 = {" In one of ", " the prison", " ships was ", " a public  ",
                                       " execution.", " Now the   ", " fleet is  ", " rioting.  "};
constexpr std::array<Rows, 8> kEv25 = {" Recreation", " drugs are ", " making the", " crew lazy.",
                                       " No one is ", " training, ", " but morale", " is high.  "};
constexpr std::array<Rows, 8> kEv30 = {" Two of the", " fuel ships", " leaked out", " radiation.",
                                       " They were ", " jettisoned", " to save   ", " the fleet."};
constexpr std::array<Rows, 8> kEv35 = {" A comet   ", " hit a     ", " cargo bay.", " A lot of  ",
                                       " minerals  ", " were lost.", " Ship also ", " damaged.  "};
constexpr std::array<Rows, 10> kEv40 = {" Strange   ", " rhino type", " aliens    ", " launch a  ",
                                        " hit & run ", " on the    ", " fleet.    ", " You take  ",
                                        " damage but", " fortify.  "};
constexpr std::array<Rows, 10> kEv45 = {" The fleet ", " fell into ", " a Nimbo-  ", " Space worm",
                                        " hole and  ", " lost many ", " resources.", " But you   ",
                                        " learned   ", " so much!  "};
constexpr std::array<Rows, 12> kEv50 = {" Creepy    ", " devilish  ", " aliens try", " to trick  ",
                                        " you into  ", " trading.  ", " You lost  ", " all your  ",
                                        " food but..", " gained an ", " ice meteor", " of water? "};
constexpr std::array<Rows, 10> kEv55 = {" A computer", " virus hits", " the fleet ", " wiping out",
                                        " scientific", " research, ", " prisoner  ", " lists, and",
                                        " credstick ", " debt!!    "};
constexpr std::array<Rows, 10> kEv60 = {" An alien  ", " parasite  ", " got into  ", " the food &",
                                        " water. All", " was lost, ", " so you had", " better go ",
                                        " land and  ", " find food!"};
constexpr std::array<Rows, 9> kEv65 = {" Cultists  ", " stage mass", " suicides. ",
                                       " The rest  ", " of the    ", " fleet     ",
                                       " freaks    ", " the hell  ", " out!      "};
// The rows are all blanks because the static event covers every inner cell with noise after the
// box is drawn. The rows only give the box its height: ten rows from top row 10 end on row 21.
constexpr std::array<Rows, 10> kEv70 = {"           ", "           ", "           ", "           ",
                                        "           ", "           ", "           ", "           ",
                                        "           ", "           "};
constexpr std::array<Rows, 10> kEv75 = {" The old   ", " THX-1138  ", " valves on ", " all the   ",
                                        " cruisers  ", " have died.", " The entire", " shipyard  ",
                                        " has been  ", " scrapped! "};
constexpr std::array<Rows, 11> kEv80 = {" Civilians ", " across the", " fleet say ", " they want ",
                                        " democratic", " elections.", " All resets", " & you are ",
                                        " voted out.", " Who is the", " NEW cap'n?"};
// The blank third and fifth rows land on grid rows 13 and 15 when the box starts at row 10. The
// election prints the new and the old captain's names into those two rows.
constexpr std::array<Rows, 10> kEv80Second = {" All hail  ", " captain   ", "           ", " The old   ",
                                              "           ", " is a dead ", " Fumblerk! ", " Yay for   ",
                                              " democracy?", " ...Not!   "};
constexpr std::array<Rows, 10> kEv80b = {" The people", " demanded  ", " change!   ", " Refusing  ",
                                         " to give up", " your post ", " means the ", " fleet has ",
                                         " abandoned ", " you...    "};

constexpr std::array<Rows, 10> kLumari = {" You find  ", " wrecks    ", " drifting  ", " in space. ",
                                          " 937 Lumari", " join your ", " fleet!    ", " A race of ",
                                          " beauty and", " wits!     "};
constexpr std::array<Rows, 11> kQuastrin = {" A Quastrin", " captain   ", " scans your", " fleet and ",
                                            " copies the", " jump gate ", " engine. In", " exchange  ",
                                            " he trades ", " needed    ", " resources!"};
constexpr std::array<Rows, 11> kObrix = {" Surviving ", " Obrix give", " you food &", " water, and",
                                         " clone some", " of your   ", " crew. Just", " don't ask ",
                                         " what the  ", " food is!! ", " Ewww...   "};
constexpr std::array<Rows, 11> kTeveli = {" The Teveli", " return to ", " save you. ", " Yet again.",
                                          " Captain,  ", " please try", " harder to ", " survive   ",
                                          " and reach ", " gate #100.", " Good luck!"};

// Nine rows from top row 11 end on row 21. The biohealth box below has the same count of rows but
// starts at row 1, so it closes on row 11 instead.
constexpr std::array<Rows, 9> kWarnPopulation = {" The human ", " population", " has fallen",
                                                 " below 500.", " Unless you", " make it to",
                                                 " gate #100 ", " in a few  ", " jumps...  "};
constexpr std::array<Rows, 9> kWarnCondition = {"   Fleet   ", " Condition ", "  is crazy ",
                                                "    LOW    ", "           ", "  You are  ",
                                                " probably  ", "  gonna    ", "   DIE!!   "};
constexpr std::array<Rows, 9> kWarnBiohealth = {" Biological", " Stability ", " is super  ",
                                                "   LOW     ", "           ", "  You are  ",
                                                "   likely  ", "  about to ", "   DIE!!   "};
constexpr std::array<Rows, 8> kSabotage = {" Zeth-Ul   ", " allies    ", " sabotaged ", " a cruiser.",
                                           " You need  ", " to assign ", " some more ", " spies.    "};
constexpr std::array<Rows, 10> kSpySignal = {" Someone on", " the fleet ", " sent a    ", " signal to ",
                                             " Zeth-Ul   ", " scouts.   ", " Damn them!", " You need  ",
                                             " spies!!   ", " Hit enter "};

// In the order of BoxId. Every box ends on row 21 but the biohealth
// warning, which stands above the others at rows 1 to 11.
constexpr std::array<EventBox, kBoxCount> kEventBoxes = {{
    {BoxId::Ev05SurpriseAttack, "ev05_surprise_attack", 4, 13, kEv05},
    {BoxId::Ev10LabExplosion, "ev10_lab_explosion", 3, 12, kEv10},
    {BoxId::Ev15Dysentery, "ev15_dysentery", 11, 12, kEv15},
    {BoxId::Ev20PrisonRiot, "ev20_prison_riot", 6, 12, kEv20},
    {BoxId::Ev25RecreationDrugs, "ev25_recreation_drugs", 12, 12, kEv25},
    {BoxId::Ev30FuelRadiation, "ev30_fuel_radiation", 5, 12, kEv30},
    {BoxId::Ev35CometStrike, "ev35_comet_strike", 7, 12, kEv35},
    {BoxId::Ev40RhinoRaid, "ev40_rhino_raid", 4, 10, kEv40},
    {BoxId::Ev45Wormhole, "ev45_wormhole", 3, 10, kEv45},
    {BoxId::Ev50DevilTraders, "ev50_devil_traders", 12, 8, kEv50},
    {BoxId::Ev55ComputerVirus, "ev55_computer_virus", 3, 10, kEv55},
    {BoxId::Ev60Parasite, "ev60_parasite", 2, 10, kEv60},
    {BoxId::Ev65CultSuicides, "ev65_cult_suicides", 4, 11, kEv65},
    {BoxId::Ev70Static, "ev70_static", kDrawnColour, 10, kEv70},
    {BoxId::Ev75ValvesFail, "ev75_valves_fail", 7, 10, kEv75},
    {BoxId::Ev80Elections, "ev80_elections", 14, 9, kEv80},
    {BoxId::Ev80ElectionsSecond, "ev80_elections, second box", 14, 10, kEv80Second},
    {BoxId::Ev80bDictator, "ev80b_dictator", 4, 10, kEv80b},
    {BoxId::RescueLumari, "rescue_lumari", 9, 10, kLumari},
    {BoxId::RescueQuastrin, "rescue_quastrin", 5, 9, kQuastrin},
    {BoxId::RescueObrix, "rescue_obrix", 13, 9, kObrix},
    {BoxId::RescueTeveli, "rescue_teveli", 10, 9, kTeveli},
    {BoxId::WarnPopulation, "warn_population", 15, 11, kWarnPopulation},
    {BoxId::WarnCondition, "warn_condition", 14, 11, kWarnCondition},
    {BoxId::WarnBiohealth, "warn_biohealth", 4, 1, kWarnBiohealth},
    {BoxId::AgentSabotage, "agent_sabotage", 15, 12, kSabotage},
    {BoxId::AgentSpySignal, "agent_spy_signal", 15, 10, kSpySignal},
}};

// The box spans columns 47 to 59. The left border is at column 47, the eleven inner cells are at
// 48 to 58, and the right border is at 59, which makes thirteen printed characters per row.
constexpr int kBoxColumn = 47;
// This must match the length of every row text. A border row is built from this count while a text
// row takes the text's own length, so a text of another length would misalign its right border
// against the frame.
constexpr int kInnerWidth = 11;

// These are single byte values that are cast to char one at a time. They are not UTF-8 sequences,
// so each takes one cell of the text grid.
constexpr uint8_t kTopLeft = 0xC9, kTopRight = 0xBB, kBottomLeft = 0xC8, kBottomRight = 0xBC;
constexpr uint8_t kHorizontal = 0xCD, kVertical = 0xBA;

// The result is a 13-character row: the given left corner, eleven horizontal bars, and the given
// right corner. The same helper serves both the top border and the bottom border.
std::string border_row(uint8_t left, uint8_t right) {
  std::string row(1, static_cast<char>(left));
  row.append(kInnerWidth, static_cast<char>(kHorizontal));
  row.push_back(static_cast<char>(right));
  return row;
}

}  // namespace

// This exposes the whole table as a read-only view, in BoxId order, so a caller can walk every
// placement.
std::span<const EventBox> event_boxes() { return kEventBoxes; }

// The enum's underlying value is used directly as the index, so the table's order has to stay
// identical to BoxId's order. For example, WarnBiohealth is the 25th enumerator, value 24, and it
// reads the 25th table entry.
const EventBox& event_box_of(BoxId id) { return kEventBoxes[static_cast<size_t>(id)]; }

// Each call prints rows.size() + 2 grid rows, from top_row down to the bottom border at top_row +
// rows.size() + 1. This is the same row that EventBox::bottom_row() gives.
void event_box(Game& g, int colour, int top_row, std::span<const std::string_view> rows,
               const std::function<void(int row)>& after_row) {
  // The colour is set once for the whole box, and no check of it is made here. The static's
  // kDrawnColour of -1 has to be resolved by the caller before this call.
  g.p.set_text_colour(colour);
  int row = top_row;
  // The lambda captures row by reference, so each draw prints one row lower than the one before.
  // The callback receives the grid row that was just printed, before the counter moves on.
  auto draw = [&](const std::string& text) {
    g.p.set_text_cursor(row, kBoxColumn);
    g.p.print_text(text, true);
    // A default-constructed std::function tests false, so leaving after_row out means nothing runs
    // between rows.
    if (after_row) after_row(row);
    ++row;
  };
  draw(border_row(kTopLeft, kTopRight));
  // Each text gets a vertical bar on both sides. An eleven-character text therefore becomes a
  // thirteen-character row that matches the width of the border rows.
  for (std::string_view text : rows) {
    std::string line(1, static_cast<char>(kVertical));
    line.append(text);
    line.push_back(static_cast<char>(kVertical));
    draw(line);
  }
  draw(border_row(kBottomLeft, kBottomRight));
}

// This takes the colour, top row and texts from the table unchanged. For Ev70Static that colour
// would be kDrawnColour, which is why run_event calls the long form instead for that box.
void event_box(Game& g, BoxId id) {
  const EventBox& box = event_box_of(id);
  event_box(g, box.colour, box.top_row, box.rows);
}

// The two enemy-agent counters are zeroed, while the three warnings are marked as already warned
// by setting their flags to 1. This means each of the two kinds is dropped by a different value.
void cancel_agents_and_warnings(Game& g) {
  EventTriggers& t = g.triggers;
  t.spy_roll = 0;
  t.sabotage_pending = 0;
  t.biohealth_warned = 1;
  t.condition_warned = 1;
  t.population_warned = 1;
}

}  // namespace fleet
