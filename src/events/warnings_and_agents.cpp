// The last stages of the idle pass: warnings about a fleet near its end, and
// what the enemy's allies aboard do.
#include <array>

#include "combat/combat.hpp"
#include "events/events.hpp"
#include "fleet/fleet.hpp"
#include "panels/panels.hpp"

namespace fleet {

namespace {

struct LowStatWarning {
  double (*value)(const Game&);
  double limit;  // warned at or below
  float EventTriggers::*flag;
  bool uses_up_all;  // the population warning silences the other two
  BoxId box;
};

double population_of(const Game& g) { return g.counts.population; }
double condition_of(const Game& g) { return g.stats.fleet_condition; }
double biohealth_of(const Game& g) { return g.stats.biohealth; }

// When the condition and the biohealth warnings both show, the biohealth
// box's bottom border lies over the condition box's top border.
const std::array<LowStatWarning, 3> kWarnings = {{
    {population_of, 500, &EventTriggers::population_warned, true, BoxId::WarnPopulation},
    {condition_of, 20, &EventTriggers::condition_warned, false, BoxId::WarnCondition},
    {biohealth_of, 20, &EventTriggers::biohealth_warned, false, BoxId::WarnBiohealth},
}};

void sabotage(Game& g) {
  Platform& p = g.p;
  g.triggers.sabotage_pending = 0;
  p.play_sound(g.sounds.snd_attack_h1);
  g.counts.cruisers = store16(double(g.counts.cruisers) - 1.0);
  draw_cruiser_icons(g);
  p.set_text_colour(g.ui.ui_colour);
  p.set_text_cursor(23, 13);
  p.print_items({format_integer(g.counts.cruisers) + " ", p.char_string(glyph::kDoubleHorizontal)});
  // One column right of where the cruisers panel prints the crew aboard,
  // until the panel is next redrawn.
  p.set_text_colour(15);
  p.set_text_cursor(27, 22);
  p.print_items({format_integer(18 * int(g.counts.cruisers)) + " ", " "});
  event_box(g, BoxId::AgentSabotage);
}

Scene spy_signal(Game& g) {
  g.triggers.spy_roll = 0;
  g.p.play_sound(g.sounds.snd_attack_h2);
  set_enemy_strength(g, StrengthRule::SpySignal);
  event_box(g, BoxId::AgentSpySignal);
  g.p.set_text_cursor(20, 58);  // the blank after " Hit enter"
  g.ui.ack_input = g.p.input_line_text();
  // The raise ignores the free crew: the next refresh trims any shortage.
  if (g.crew.job_spies < 200) g.crew.job_spies = 200;
  if (g.voyage.enemy_approach > 15) g.voyage.enemy_approach = 15;
  stop_play_music(g);
  g.p.loop_sound(g.sounds.mus_battle);
  g.p.play_sound(g.sounds.snd_cleansing);
  return Scene::AttackScreen;
}

}  // namespace

void low_stat_warnings(Game& g) {
  EventTriggers& t = g.triggers;
  for (const LowStatWarning& w : kWarnings) {
    if (!(w.value(g) <= w.limit && t.*w.flag == 0)) continue;
    if (w.uses_up_all) {
      t.population_warned = 1;
      t.condition_warned = 1;
      t.biohealth_warned = 1;
    } else {
      t.*w.flag = 1;
    }
    event_box(g, w.box);
  }
}

Handover enemy_agent_events(Game& g) {
  // Without a cruiser to strike, the sabotage waits for a later pass.
  if (g.triggers.sabotage_pending == 1 && g.counts.cruisers > 0) sabotage(g);
  if (g.triggers.spy_roll == 1) return spy_signal(g);
  return std::nullopt;
}

}  // namespace fleet
