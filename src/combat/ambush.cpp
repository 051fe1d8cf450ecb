// The enemy ambush: the Zeth-Ul catch the fleet. Their attack picture runs
// until a key, then they strike the population and the stocks and the
// battle begins.
#include <array>

#include "combat/combat.hpp"
#include "fleet/fleet.hpp"
#include "panels/panels.hpp"

namespace fleet {

namespace {

constexpr int kSpecks = 500;
// The ambush rule applies once the enemy is this close; nearer than that the
// number set by whoever led here (the surprise attack, a lost battle) holds.
constexpr int kFreshEnemyFrom = 20;
constexpr int kBlackoutAfterFrames = 199;
constexpr int kGameOverAtMost = 249;

constexpr std::array<const char*, 4> kHelpLines = {
    "Hit any key on the command ",
    "console to escape the blue ",
    "ionized beams of the       ",
    "Zeth-Ul attacks.           ",
};

constexpr std::array<int, 4> kBeamColours = {0, 1, 9, 11};
constexpr const char* kShipOutline = "s40 C8 e2 r3 f2 d1 g2 d2 f1 d1 g2 l h2 u e1 u2 h2 u br3";

// One whole frame of the attack picture.
void attack_frame(Game& g) {
  for (int colour : kBeamColours) {
    // Beams hang from the top of the star map; the coordinates stay unrounded.
    const double x1 = 168.0 + 305.0 * double(g.p.next_random());
    const double y1 = 2.0 + 354.0 * double(g.p.next_random());
    const double x2 = 168.0 + 305.0 * double(g.p.next_random());
    g.p.draw_line(x1, y1, x2, 3, colour);
  }
  g.p.plot_point(300, 180);
  g.p.draw_path(kShipOutline);
  g.p.draw_circle(335, 185, 5, 4);
  g.p.flood_fill(332, 185, 4, 4);

  g.beam_frames = store16(double(g.beam_frames) + 1.0);
  if (g.beam_frames > kBlackoutAfterFrames) {
    g.beam_frames = 0;
    g.p.flood_fill(310, 180, 0, 8);
  }
}

void strike(Game& g) {
  FleetStats& s = g.stats;
  g.counts.population = store16(double(g.p.to_integer_checked(double(g.counts.population) * 0.9)) - 100.0);
  g.voyage.enemy_approach = 15;
  s.food = float(double(s.food) * 0.6);
  s.water = float(double(s.water) * 0.6);
  s.minerals = float(double(s.minerals) * 0.6);
  s.morale = float(double(s.morale) * 0.5);
  s.fleet_condition = float(double(s.fleet_condition) * 0.7);
  s.biohealth = float(double(s.biohealth) * 0.7);
  s.law_order = float(double(s.law_order) * 0.7);
  g.counts.cruiser_progress = -200;
}

}  // namespace

Scene enemy_ambush(Game& g) {
  const SoundBank& sb = g.sounds;
  g.p.play_sound(sb.snd_zeth1);
  g.p.loop_sound(sb.snd_attack1);
  g.p.loop_sound(sb.snd_attack2);

  if (g.voyage.enemy_approach >= kFreshEnemyFrom) set_enemy_strength(g, StrengthRule::Ambush);

  scatter_black_specks(g, kSpecks);

  g.p.set_text_colour(10);
  for (size_t i = 0; i < kHelpLines.size(); ++i) g.p.print_at(24 + int(i), 31, kHelpLines[i]);

  // One frame per poll: on the desktop the poll presents the frame and idles
  // one frame when no key is there; a key already waiting gives one frame.
  g.p.set_text_colour(5);
  do {
    attack_frame(g);
  } while (g.p.poll_key().empty());

  g.p.draw_path("TA0 S4");
  g.p.stop_sound(sb.snd_attack1);
  g.p.stop_sound(sb.snd_attack2);
  g.p.stop_sound(sb.snd_zeth1);
  g.p.stop_sound(sb.snd_zeth2);
  stop_play_music(g);

  if (g.counts.population <= kGameOverAtMost) return Scene::GameOver;

  strike(g);
  g.p.loop_sound(sb.mus_battle);
  g.p.play_sound(sb.snd_cleansing);
  // The refresh clamps what the strike left below its limits.
  refresh_status_panels(g);
  return Scene::AttackScreen;
}

}  // namespace fleet
