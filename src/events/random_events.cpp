// The sixteen random events: the turn's event roll picks one, and the next
// pass that stays on the command screen carries it out.
#include <array>
#include <string>

#include "combat/combat.hpp"
#include "events/events.hpp"
#include "events/stat_effect.hpp"
#include "fleet/fleet.hpp"
#include "panels/panels.hpp"

namespace fleet {

namespace {

// This selects what run_event does after the box is drawn. SurpriseAttack is the only choice that
// returns a scene and so leaves the pass; Static and Election draw more and then return nothing.
enum class Continuation { None, SurpriseAttack, Static, Election };

// The number field is compared with the turn's event roll. The sound is a pointer to a member of
// SoundBank, so the constant table needs no bank, and run_event picks the actual sound out of
// g.sounds.
struct RandomEvent {
  int number;
  const char* name;
  SoundHandle SoundBank::*sound;
  BoxId box;  // colour, top row and rows
  EffectList effects;
  Continuation continuation;
};

using E = StatEffect;
using namespace effects;

// Each of the ten statistics of the static event gets its own SetRandom effect, with the arguments
// 70 and 30.
constexpr E random_30_to_99(T t) { return {E::SetRandom, t, 70, 30}; }

// In ascending order of number: the dispatch takes the first that matches.
const std::array<RandomEvent, 16> kRandomEvents = {{
    {5,
     "ev05_surprise_attack",
     &SoundBank::snd_zeth2,
     BoxId::Ev05SurpriseAttack,
     {},
     Continuation::SurpriseAttack},
    {10,
     "ev10_lab_explosion",
     &SoundBank::snd_cmnd01,
     BoxId::Ev10LabExplosion,
     {mul(T::Science, 0.3), mul(T::Biohealth, 0.75), mul(T::Morale, 0.65), mul(T::LawOrder, 0.7)},
     Continuation::None},
    {15,
     "ev15_dysentery",
     &SoundBank::snd_cmnd02,
     BoxId::Ev15Dysentery,
     {mul(T::Population, 0.9), mul(T::Biohealth, 0.4), mul(T::Morale, 0.6), mul(T::Food, 0.6),
      mul(T::Water, 0.6), mul(T::Science, 0.7)},
     Continuation::None},
    {20,
     "ev20_prison_riot",
     &SoundBank::snd_cmnd05,
     BoxId::Ev20PrisonRiot,
     {mul(T::LawOrder, 0.35), mul(T::Morale, 0.6), mul(T::FleetCondition, 0.9), mul(T::Biohealth, 0.7),
      mul(T::Science, 0.7), sub(T::Population, 17)},
     Continuation::None},
    {25,
     "ev25_recreation_drugs",
     &SoundBank::snd_cmnd03,
     BoxId::Ev25RecreationDrugs,
     {mul(T::Biohealth, 0.6), mul(T::Skills, 0.25), mul(T::LawOrder, 0.7), mul(T::Science, 0.7),
      set(T::Morale, 85)},
     Continuation::None},
    {30,
     "ev30_fuel_radiation",
     &SoundBank::snd_cmnd13,
     BoxId::Ev30FuelRadiation,
     {mul(T::Fuel, 0.3), mul(T::FleetCondition, 0.8), mul(T::Biohealth, 0.6), mul(T::Morale, 0.6),
      mul(T::Science, 0.7), sub(T::Population, 6)},
     Continuation::None},
    {35,
     "ev35_comet_strike",
     &SoundBank::snd_cmnd04,
     BoxId::Ev35CometStrike,
     {mul(T::Minerals, 0.3), mul(T::FleetCondition, 0.6), mul(T::Morale, 0.7), mul(T::Biohealth, 0.6),
      mul(T::Science, 0.8), mul(T::Skills, 0.8), mul(T::LawOrder, 0.7), sub(T::Population, 13)},
     Continuation::None},
    // The raid cannot take more cruisers than there are.
    {40,
     "ev40_rhino_raid",
     &SoundBank::snd_glorvenic,
     BoxId::Ev40RhinoRaid,
     {mul(T::Biohealth, 0.6), mul(T::FleetCondition, 0.6), mul(T::Morale, 0.6), set(T::LawOrder, 90),
      sub(T::Population, 54), sub(T::Cruisers, 2), at_least(T::Cruisers, 0)},
     Continuation::None},
    {45,
     "ev45_wormhole",
     &SoundBank::snd_cmnd06,
     BoxId::Ev45Wormhole,
     {mul(T::Food, 0.4), mul(T::Water, 0.4), mul(T::Minerals, 0.5), mul(T::FleetCondition, 0.6),
      mul(T::Morale, 0.5), mul(T::Biohealth, 0.5), mul(T::Skills, 0.4), mul(T::LawOrder, 0.5),
      set(T::Science, 100)},
     Continuation::None},
    {50,
     "ev50_devil_traders",
     &SoundBank::snd_varsko,
     BoxId::Ev50DevilTraders,
     {set(T::Food, 1), set(T::Water, 140), mul(T::Morale, 0.7), mul(T::Biohealth, 0.7), mul(T::Science, 0.7),
      sub(T::Population, 50), mul(T::LawOrder, 0.7)},
     Continuation::None},
    {55,
     "ev55_computer_virus",
     &SoundBank::snd_cmnd07,
     BoxId::Ev55ComputerVirus,
     {set(T::Science, 1), cap(T::LawOrder, 45), set(T::Morale, 50), set(T::Biohealth, 50),
      mul(T::Minerals, 0.8)},
     Continuation::None},
    {60,
     "ev60_parasite",
     &SoundBank::snd_cmnd10,
     BoxId::Ev60Parasite,
     {set(T::Food, 2), set(T::Water, 2), add(T::Fuel, 10), set(T::Biohealth, 50), mul(T::Science, 0.8)},
     Continuation::None},
    {65,
     "ev65_cult_suicides",
     &SoundBank::snd_cmnd01,
     BoxId::Ev65CultSuicides,
     {set(T::Morale, 10), mul(T::Skills, 0.5), mul(T::Science, 0.75), mul(T::LawOrder, 0.7),
      sub(T::Population, 150)},
     Continuation::None},
    {70,
     "ev70_static",
     &SoundBank::snd_cmnd08,
     BoxId::Ev70Static,
     {random_30_to_99(T::Food), random_30_to_99(T::Water), random_30_to_99(T::Fuel),
      random_30_to_99(T::Minerals), random_30_to_99(T::FleetCondition), random_30_to_99(T::Morale),
      random_30_to_99(T::Biohealth), random_30_to_99(T::Skills), random_30_to_99(T::LawOrder),
      random_30_to_99(T::Science)},
     Continuation::Static},
    // Both gains come from the cruisers before they are scrapped.
    {75,
     "ev75_valves_fail",
     &SoundBank::snd_cmnd12,
     BoxId::Ev75ValvesFail,
     {per_cruiser(T::Fuel, 1.5), per_cruiser(T::Minerals, 12), set(T::Cruisers, 0),
      set(T::CruiserProgress, 0), mul(T::Morale, 0.6), add(T::Skills, 25), mul(T::Science, 0.5),
      mul(T::LawOrder, 0.6)},
     Continuation::None},
    {80,
     "ev80_elections",
     &SoundBank::snd_cmnd11,
     BoxId::Ev80Elections,
     {cap(T::Food, 50), cap(T::Water, 50), cap(T::Fuel, 50), cap(T::Minerals, 50), set(T::FleetCondition, 50),
      set(T::Morale, 50), set(T::Biohealth, 50), set(T::Skills, 50), set(T::LawOrder, 50),
      set(T::Science, 50)},
     Continuation::Election},
}};

// The cell of the box row that the typed Enter is echoed from.
constexpr int kAnswerRow = 20, kAnswerColumn = 58;

// The cursor is placed on row 20, column 58, which is the last inner cell of the surprise attack
// box's " Hit ENT   " row. The typed answer is echoed there inside the frame.
Scene surprise_attack(Game& g) {
  g.p.set_text_cursor(kAnswerRow, kAnswerColumn);
  (void)g.p.input_line_text();  // only Enter matters
  set_enemy_strength(g, StrengthRule::SurpriseAttack);
  // The approach is capped at 15: a value of 22 becomes 15, while a value of 9 is left as it is.
  if (g.voyage.enemy_approach > 15) g.voyage.enemy_approach = 15;
  stop_play_music(g);
  // snd_zeth2 is the sound that run_event started for event 5, so it is stopped together with the
  // music before the ambush scene is handed over.
  g.p.stop_sound(g.sounds.snd_zeth2);
  return Scene::EnemyAmbush;
}

// Noise over the whole inside of the box, row by row from the top left.
void static_fill(Game& g, const EventBox& box) {
  // These columns are the eleven inner cells that lie between the borders at columns 47 and 59.
  constexpr int kFirstColumn = 48, kLastColumn = 58;
  const int first_row = box.top_row + 1;
  // The two border rows are left out. For the static box, with top row 10 and ten rows,
  // bottom_row() is 21, so the noise covers rows 11 to 20, which makes 110 cells.
  const int last_row = box.bottom_row() - 1;
  for (int row = first_row; row <= last_row; ++row) {
    for (int column = kFirstColumn; column <= kLastColumn; ++column) {
      g.p.set_text_cursor(row, column);
      // For example, a draw of 0.5 gives floor(22.0) + 179 = 201. The character with that code is
      // printed into the cell.
      const double glyph = floor_value(double(g.p.next_random()) * 44.0) + 179.0;
      g.p.print_text(g.p.char_string(static_cast<int>(glyph)), true);
    }
  }
}

// The rows of the second election box that carry the two names.
constexpr int kNewNameRow = 13, kOldNameRow = 15;
// This is the column of the box's left border. The name row is reprinted from there, so the border
// character it prints lands exactly on the frame.
constexpr int kBoxColumn = 47;

void print_name_into_row(Game& g, int row, const std::string& name) {
  g.p.set_text_cursor(row, kBoxColumn);
  // 0xBA is the same value as the vertical border used by event_box. After it comes a space, so
  // the name starts at column 49, aligned with the other texts in the box.
  g.p.print_items({g.p.char_string(0xBA), " ", name});
}

// The old name is saved before a new one is typed at the star map header. Both names are then
// shown in the second election box.
void election(Game& g) {
  g.old_captain_name = g.voyage.captain_name;
  g.p.set_text_colour(14);
  g.p.set_text_cursor(1, 33);  // where the star map's header shows the name
  g.voyage.captain_name = g.p.input_line_name();

  const EventBox& second = event_box_of(BoxId::Ev80ElectionsSecond);
  // The callback writes each name straight after its blank row is printed and before the next row
  // is drawn. This way any wrap from the name is covered by the box's own next row.
  event_box(g, second.colour, second.top_row, second.rows, [&g](int row) {
    if (row == kNewNameRow) print_name_into_row(g, row, g.voyage.captain_name);
    if (row == kOldNameRow) print_name_into_row(g, row, g.old_captain_name);
  });

  // When the same name is typed again, the election counts as refused. Population drops to 1, the
  // captain becomes "Dictator", and the abandonment box is drawn under the second box.
  if (g.voyage.captain_name == g.old_captain_name) {
    // The captain who will not stand down keeps the post and loses the fleet.
    g.p.play_sound(g.sounds.snd_win);
    g.counts.population = 1;
    g.voyage.captain_name = "Dictator";
    event_box(g, BoxId::Ev80bDictator);
  }
}

// The event roll is cleared so that the same event cannot fire again on a later pass. The other
// triggers are cancelled before the effects apply, and the panels are refreshed before the box is
// drawn over the map.
Handover run_event(Game& g, const RandomEvent& ev) {
  g.p.play_sound(g.sounds.*ev.sound);
  g.triggers.event_roll = 0;
  cancel_agents_and_warnings(g);
  apply_effects(g, ev.effects);
  // The surprise attack changes nothing before its box.
  if (ev.continuation != Continuation::SurpriseAttack) refresh_status_panels(g);

  const EventBox& box = event_box_of(ev.box);
  int colour = box.colour;
  // For the static event, a draw of 0.5 gives floor(7.0) + 2 = 9 as the box colour.
  if (colour == kDrawnColour) colour = static_cast<int>(floor_value(double(g.p.next_random()) * 14.0) + 2.0);
  event_box(g, colour, box.top_row, box.rows);

  switch (ev.continuation) {
    case Continuation::None: break;
    case Continuation::SurpriseAttack: return surprise_attack(g);
    case Continuation::Static: static_fill(g, box); break;
    case Continuation::Election: election(g); break;
  }
  return std::nullopt;
}

}  // namespace

// The first entry whose number equals the roll runs. A roll that matches no entry, such as 0 after
// an event has cleared it, leaves the pass with no event.
Handover random_events(Game& g) {
  for (const RandomEvent& ev : kRandomEvents) {
    if (g.triggers.event_roll == ev.number) return run_event(g, ev);
  }
  return std::nullopt;
}

}  // namespace fleet
