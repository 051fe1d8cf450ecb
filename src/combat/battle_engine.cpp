// The battle engine every battle runs on, whichever way it is fought: the
// fleet's strength, the exchange roll, the battle step and the automatic
// battle.
#include <string>

#include "combat/combat.hpp"
#include "panels/panels.hpp"

namespace fleet {

namespace {

constexpr int kStepBlanks = 29;
constexpr const char* kCommBanner = "  == COMM TRANSMISSIONS ==  ";
constexpr int kTransmissionGames = 15;

void print_blanks(Game& g, int row) {
  g.p.set_text_cursor(row, 30);
  g.p.print_text(std::string(kStepBlanks, ' '), true);
}

void erase_power_bar(Game& g) { g.p.draw_line(250, 340, 350, 345, 0, LineKind::FilledBox); }

// Picks one of two sounds; `sound_pick` keeps the draw.
void hit_sound(Game& g, SoundHandle first, SoundHandle second) {
  g.combat.sound_pick = float(floor_value(double(g.p.next_random()) * 2.0) + 1.0);
  if (g.combat.sound_pick == 1) g.p.play_sound(first);
  if (g.combat.sound_pick == 2) g.p.play_sound(second);
}

}  // namespace

double fleet_strength(const Game& g) {
  return double(g.combat.committed_cruisers) * (double(g.stats.fleet_condition) + double(g.stats.skills));
}

void exchange_roll(Game& g) {
  const double r = g.p.next_random();
  const double range = fleet_strength(g) + 100.0 * double(g.voyage.enemy_cruisers);
  // The roll is rounded to single precision before the floor.
  g.combat.attack_roll = float(floor_value(double(float(r * range + 1.0))));
}

void own_hit_sound(Game& g) { hit_sound(g, g.sounds.snd_attack_h1, g.sounds.snd_attack_h2); }

void enemy_hit_sound(Game& g) { hit_sound(g, g.sounds.snd_attack1, g.sounds.snd_attack2); }

void print_radio_quote(Game& g, int first) {
  const auto index = static_cast<size_t>(floor_value(double(g.p.next_random()) * 50.0)) + size_t(first);
  g.p.set_text_colour(10);
  g.p.set_text_cursor(25, 31);
  g.p.print_text(g.quotes[index], true);
}

void counts_line(Game& g) {
  g.p.set_text_colour(g.ui.ui_colour);
  g.p.set_text_cursor(22, 22);
  // The fourteen blanks leave room for the power bar.
  g.p.print_items({"Humans:", format_integer(g.combat.committed_cruisers) + " ",
                   "              Zeth-Ul:", format_integer(g.voyage.enemy_cruisers) + " "});
}

void power_bar(Game& g) {
  const double balance = g.combat.power_balance;
  g.p.draw_line(250, 340, 250.0 + balance, 345, 15, LineKind::FilledBox);
  g.p.draw_line(251.0 + balance, 340, 350, 345, 4, LineKind::FilledBox);
}

Handover combat_step_update(Game& g) {
  CombatState& c = g.combat;
  print_blanks(g, 27);

  // The balance goes back to 50 before the second test, so a step makes at
  // most one loss or one kill. A side with no cruiser left loses none.
  if (c.power_balance < 1) {
    c.power_balance = 50;
    if (c.committed_cruisers > 0) {
      c.committed_cruisers = store16(double(c.committed_cruisers) - 1.0);
      g.gains.lost_cruisers = store16(double(g.gains.lost_cruisers) + 1.0);
    }
  }
  if (c.power_balance > 99) {
    c.power_balance = 50;
    if (g.voyage.enemy_cruisers > 0) {
      g.voyage.enemy_cruisers = store16(double(g.voyage.enemy_cruisers) - 1.0);
      c.enemy_kills = store16(double(c.enemy_kills) + 1.0);
    }
  }

  // The next game is never the one just played.
  c.previous_transmission_id = c.transmission_id;
  do {
    c.transmission_id = store16(floor_value(double(g.p.next_random()) * kTransmissionGames) + 1.0);
  } while (c.transmission_id == c.previous_transmission_id);

  refresh_status_panels(g);
  if (Handover next = draw_star_map(g)) return next;

  // Row 24 keeps its text while own cruisers remain.
  if (c.committed_cruisers <= 0) print_blanks(g, 24);
  for (int row : {25, 26, 27}) print_blanks(g, row);

  battle_picture(g);
  counts_line(g);
  power_bar(g);
  g.p.set_text_colour(10);

  // A battle whose enemy has no cruiser left is always a victory.
  if (g.voyage.enemy_cruisers <= 0) {
    g.p.wait_seconds(1);
    c.battle_lost = 0;
    return Scene::BattleEnd;
  }
  return std::nullopt;
}

Scene auto_battle_exchange(Game& g) {
  CombatState& c = g.combat;
  for (;;) {
    g.p.set_text_colour(10);
    g.p.print_at(24, 31, kCommBanner);
    g.p.set_text_cursor(27, 31);
    g.p.print_text("Victory chance: ", false);

    // Not a probability: it can pass 100, and it divides by one more than
    // the command menu's figure.
    g.p.set_text_colour(4);
    g.p.set_text_cursor(27, 46);
    g.p.print_items({format_single(victory_figure(g, true)) + " ", "%   "});

    erase_power_bar(g);
    exchange_roll(g);
    g.p.set_text_colour(10);

    const double strength = fleet_strength(g);
    if (double(c.attack_roll) <= strength) {
      g.voyage.enemy_cruisers = store16(double(g.voyage.enemy_cruisers) - 1.0);
      c.enemy_kills = store16(double(c.enemy_kills) + 1.0);
      counts_line(g);
      print_radio_quote(g, 1);
      own_hit_sound(g);
    } else {
      c.committed_cruisers = store16(double(c.committed_cruisers) - 1.0);
      g.gains.lost_cruisers = store16(double(g.gains.lost_cruisers) + 1.0);
      counts_line(g);
      print_radio_quote(g, 51);
      enemy_hit_sound(g);
    }

    g.p.wait_seconds(2);
    refresh_status_panels(g);
    if (Handover next = combat_step_update(g)) return *next;

    // Without a committed cruiser the battle is lost, however it came to
    // have none, so the exchanges always end.
    if (c.committed_cruisers <= 0) break;
  }

  erase_power_bar(g);
  g.p.wait_seconds(2);
  c.battle_lost = 1;
  return Scene::BattleEnd;
}

}  // namespace fleet
