// The battle picture every battle step draws over the fresh star map: radio
// noise, the star and its orbits, beams, both fleets at random places and
// angles, and a shot from each side.
#include <string>

#include "combat/combat.hpp"
#include "voyage/voyage.hpp"

namespace fleet {

namespace {

constexpr const char* kOwnShip = "S9 c11 r1 c15 h1 g1 f1 d1 l1 c15 d2 br2 c15 u2";
constexpr const char* kEnemyShip = "S4 C8 e2 r3 f2 d1 g2 d2 f1 d1 g2 l h2 u e1 u2 h2 u br3 c4 drul";
constexpr const char* kShot = "r20 h10 g10";
constexpr int kMostRings = 8;

// floor(r × n) + offset of a fresh random fraction.
double roll(Game& g, double n, double offset) { return floor_value(double(g.p.next_random()) * n) + offset; }

std::string turned(int16_t angle) { return "TA" + format_integer(angle); }

void draw_shot(Game& g) {
  const double x = roll(g, 210, 220);
  const double y = roll(g, 220, 80);
  g.p.plot_point(x, y);
  g.combat.shot_colour = store16(roll(g, 7, 9));
  // Turned like the last ship drawn, whichever side it was on.
  g.p.draw_path(turned(g.combat.sprite_angle) + "C" + format_integer(g.combat.shot_colour) + kShot);
}

int beam_colour(Game& g) { return static_cast<int>(roll(g, 7, 9)); }

void draw_beams(Game& g) {
  // Left side to right side.
  int colour = beam_colour(g);
  double x1 = roll(g, 50, 180), y1 = roll(g, 290, 40);
  double x2 = roll(g, 30, 450), y2 = roll(g, 290, 40);
  g.p.draw_line(x1, y1, x2, y2, colour);

  // Top band to bottom band; the two x values are drawn apart.
  colour = beam_colour(g);
  x1 = roll(g, 285, 180), y1 = roll(g, 40, 40);
  x2 = roll(g, 285, 180), y2 = roll(g, 40, 290);
  g.p.draw_line(x1, y1, x2, y2, colour);

  // Anywhere to anywhere, a line and then a box.
  for (LineKind kind : {LineKind::Line, LineKind::Box}) {
    colour = beam_colour(g);
    x1 = roll(g, 285, 180), y1 = roll(g, 290, 40);
    x2 = roll(g, 285, 180), y2 = roll(g, 290, 40);
    g.p.draw_line(x1, y1, x2, y2, colour, kind);
  }
}

}  // namespace

void battle_picture(Game& g) {
  CombatState& c = g.combat;

  c.noise_row = float(roll(g, 19, 3));
  const int noise_row = static_cast<int>(c.noise_row);
  g.p.set_text_colour(14);
  g.p.print_at(noise_row, 24, "*");
  for (int i = 1; i <= 7; ++i)
    g.p.print_at(noise_row, 24 + i, g.p.char_string(static_cast<int>(roll(g, 127, 128))));

  const SystemRecord system = system_on_course(g, g.voyage.gate);
  g.p.draw_circle(320, 177, 20, system.star_colour);
  g.p.flood_fill(320, 177, system.star_colour, system.star_colour);
  for (int i = 1; i <= system.planets && i <= kMostRings; ++i) g.p.draw_circle(320, 177, 15 * i + 25, 1);

  draw_beams(g);

  for (int ship = 1; ship <= c.committed_cruisers; ++ship) {
    c.sprite_angle = store16(roll(g, 360, 1));
    const double x = roll(g, 285, 180);
    const double y = roll(g, 290, 40);
    g.p.plot_point(x, y);
    g.p.draw_path(turned(c.sprite_angle) + kOwnShip);
  }
  draw_shot(g);

  for (int ship = 1; ship <= g.voyage.enemy_cruisers; ++ship) {
    c.enemy_x = float(roll(g, 285, 180));
    c.enemy_y = float(roll(g, 290, 40));
    const double x = c.enemy_x, y = c.enemy_y;
    g.p.draw_line(x - 7, y - 7, x + 7, y + 7, 4, LineKind::Box);
    c.sprite_angle = store16(roll(g, 360, 1));
    g.p.plot_point(x, y);
    g.p.draw_path(turned(c.sprite_angle) + kEnemyShip);
  }
  draw_shot(g);

  g.p.draw_path("TA0");
}

}  // namespace fleet
