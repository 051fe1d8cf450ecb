// Pieces shared by the side-panel routines of this folder.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "fleet/game.hpp"
#include "panels/panels.hpp"

namespace fleet {

// The policing cell of the roster-costs box (row 16). Up to
// `last_countdown_gate` it counts "Calc%" up to 99; after that it shows the
// law-and-order gain of the policing crew. The roster and the command screen
// end the countdown at different gates.
void draw_policing_cell(Game& g, int last_countdown_gate);

// One line of the roster-costs box. The roster-costs panel prints the label
// and count; the crew roster moves its marker over the same rows, holds each
// count to its cap and shows the help text.
struct RosterJob {
  int row;
  std::string_view label;    // 12 characters
  float CrewRoster::*count;  // nullptr: a header line, no job
  float cap;                 // the largest count that may still take 10 more
  HelpLines help;
};

// In the order of the rows. Row 25 is the header of the spies.
inline constexpr std::array<RosterJob, 12> kRosterRows{{
    {5,
     "Recycling   ",
     &CrewRoster::job_recycling,
     980,
     {"Assign crew to recycle all ", "waste products. Increases  ", "all resources to a slight  ",
      "degree each turn.          "}},
    {7,
     "Hydroponics ",
     &CrewRoster::job_hydroponics,
     980,
     {"Use water to grow food for ", "the humans and animals that", "were saved. Higher yields  ",
      "need more water.           "}},
    {9,
     "Fleet Repair",
     &CrewRoster::job_fleet_repair,
     980,
     {"Hundreds of ships carry the", "last of humanity. All need ", "regular maintenance and a  ",
      "supply of minerals.        "}},
    {11,
     "Cruiser bld.",
     &CrewRoster::job_cruiser_build,
     490,
     {"Construct mini cruisers for", "battle and planet harvest. ", "Uses minerals/fuel; needs  ",
      "18 crew to pilot.          "}},
    {13,
     "Medicine    ",
     &CrewRoster::job_medicine,
     980,
     {"Keeps the crew, plants, and", "animals healthy. Disease   ", "can reduce all. Requires a ",
      "steady supply of chemicals."}},
    {15,
     "Training    ",
     &CrewRoster::job_training,
     980,
     {"Trains the crew and raises ", "skill levels, which affects", "all other actions. A well  ",
      "trained fleet is stronger. "}},
    {17,
     "Policing    ",
     &CrewRoster::job_policing,
     980,
     {"The fleet is under martial ", "law. Police improve morale,", "order, & lower theft. Too  ",
      "low or high reduces effect!"}},
    {19,
     "Entertainer ",
     &CrewRoster::job_entertainer,
     980,
     {"Lovebots and synthohol may ", "raise officer morale, but  ", "it also reduces skills and ",
      "overall brain efficiency.  "}},
    {21,
     "Navigation  ",
     &CrewRoster::job_navigation,
     980,
     {"Guild navigators, mutated  ", "by spice, see details of   ", "distant systems & reduce   ",
      "warp damage. Science helps."}},
    {23,
     "Research    ",
     &CrewRoster::job_research,
     980,
     {"Research raises the science", "level, which improves the  ", "efficiency of all science  ",
      "based actions. Needs chems."}},
    {25, "Anti Zeth-Ul", nullptr, 0, {"", "", "", ""}},
    {26,
     "Spy Agents  ",
     &CrewRoster::job_spies,
     980,
     {"Ix-Vath sympathisers are a ", "problem. Spies can reduce  ", "this, but cause distrust   ",
      "and low morale among crew. "}},
}};

namespace roster_detail {
constexpr bool lines_fit() {
  for (const RosterJob& job : kRosterRows) {
    if (job.label.size() != 12) return false;
    // Each help line covers the whole help box, so no earlier text shows.
    for (std::string_view line : job.help)
      if (job.count != nullptr && line.size() != 27) return false;
  }
  return true;
}
}  // namespace roster_detail
static_assert(roster_detail::lines_fit());

// The job whose row the marker stands on; nullptr on any other row.
const RosterJob* roster_job_at(float cursor_row);

}  // namespace fleet
