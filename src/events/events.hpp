// Event pass, random events, rescues, warnings, sabotage and spy signal.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "fleet/game.hpp"
#include "fleet/scene.hpp"

namespace fleet {

// The stages of the idle pass after the crew balance, in this order. Two of
// them may leave the pass (the surprise attack, the spy signal).
Handover random_events(Game& g);
void rescue_encounters(Game& g);
void low_stat_warnings(Game& g);
Handover enemy_agent_events(Game& g);

// What every random event and every rescue does to the other triggers: the
// pass's warnings, sabotage and spy signal are dropped.
void cancel_agents_and_warnings(Game& g);

// ---- the message boxes ----

// Every box the events, rescues, warnings and agents draw.
enum class BoxId {
  Ev05SurpriseAttack,
  Ev10LabExplosion,
  Ev15Dysentery,
  Ev20PrisonRiot,
  Ev25RecreationDrugs,
  Ev30FuelRadiation,
  Ev35CometStrike,
  Ev40RhinoRaid,
  Ev45Wormhole,
  Ev50DevilTraders,
  Ev55ComputerVirus,
  Ev60Parasite,
  Ev65CultSuicides,
  Ev70Static,
  Ev75ValvesFail,
  Ev80Elections,
  Ev80ElectionsSecond,
  Ev80bDictator,
  RescueLumari,
  RescueQuastrin,
  RescueObrix,
  RescueTeveli,
  WarnPopulation,
  WarnCondition,
  WarnBiohealth,
  AgentSabotage,
  AgentSpySignal,
};
constexpr int kBoxCount = 27;

// The static's box takes a colour drawn when it happens.
constexpr int kDrawnColour = -1;

struct EventBox {
  BoxId id;
  const char* name;
  int colour;
  int top_row;
  std::span<const std::string_view> rows;  // eleven characters each
  int bottom_row() const { return top_row + static_cast<int>(rows.size()) + 1; }
};

// The placement table: every box with its colour, rows and texts.
std::span<const EventBox> event_boxes();
const EventBox& event_box_of(BoxId id);

// Draws a framed box at columns 47 to 59 from `top_row` down, one print per
// grid row, without clearing first. `after_row` (when given) runs right after
// each grid row is printed, so a caller can print into that row before the
// next one covers anything it wrapped.
void event_box(Game& g, int colour, int top_row, std::span<const std::string_view> rows,
               const std::function<void(int row)>& after_row = {});
// The box as the table places it (not for the static's drawn colour).
void event_box(Game& g, BoxId id);

}  // namespace fleet
