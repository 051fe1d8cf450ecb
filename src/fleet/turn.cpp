// One turn of the fleet: threat, cruiser building, population, the ten
// values block by block, then the panels, the report and the event rolls.
//
// Every value is stored back (single precision or 16 bits) after each
// change, with the formula itself worked in double, because later lines of
// the same block test the stored value. Nothing is clamped until the panel
// refresh at the end of the turn.
#include "fleet/fleet.hpp"
#include "panels/panels.hpp"

namespace fleet {

// The share of raw demand that is really consumed, as a fraction; recycling and science each lower
// it. The new-game values (recycling 900, science 5) give (100 − (450 + 15) × 0.1) × 0.01 = 0.535,
// so a little over half the raw demand for food, water and minerals is taken.
float usage_factor_for(const Game& g) {
  return float((100.0 - (double(g.crew.job_recycling) * 0.5 + double(g.stats.science) * 3.0) * 0.1) * 0.01);
}

namespace {

// value + delta, worked in double and stored in single precision. Used only
// where the change is one term, so the rounding is that of "value + term".
void add(float& value, double delta) { value = float(double(value) + delta); }

void add16(int16_t& value, double delta) { value = store16(double(value) + delta); }

// The loss that spies reduce: with 990 spies it is 1/D, with none 991/D.
double spy_term(const Game& g, double divisor) { return (991.0 - double(g.crew.job_spies)) / divisor; }

double random_fraction(Game& g) { return double(g.p.next_random()); }

// The three warning flags are cleared so that each warning can be raised afresh this turn.
void start_of_turn(Game& g) {
  g.p.play_sound(g.sounds.snd_ticktock);
  g.triggers.condition_warned = 0;
  g.triggers.biohealth_warned = 0;
  g.triggers.population_warned = 0;
}

// Example: a threat of 18 after leaving by an exit entry, with 5 spies, goes to 17, then 19, then
// 20. At 20 or more the exit discount is skipped, but the flag is still cleared.
void advance_threat(Game& g) {
  int16_t& threat = g.voyage.enemy_approach;
  // Leaving a screen by its exit entry costs one step less, unless the
  // enemy is already upon the fleet.
  if (g.voyage.from_menu_exit == 1) {
    g.voyage.from_menu_exit = 0;
    if (threat <= 19) add16(threat, -1.0);
  }
  add16(threat, 2.0);
  if (g.crew.job_spies < 10) add16(threat, 1.0);
}

// Below 1.1 fuel, the price build_cruisers charges per finished cruiser, all builders are dropped.
// Past gate 10 the sabotage roll runs from 1 to a tenth of the spies: 200 spies give 1 chance in
// 20, and a range of 0 always gives 1.
void fuel_stop_and_sabotage(Game& g) {
  if (double(g.stats.fuel) < 1.1) g.crew.job_cruiser_build = 0;
  if (g.voyage.gate > 10) {
    const double r = random_fraction(g);
    const double range = g.p.to_integer_checked(double(g.crew.job_spies) * 0.1);
    g.sabotage_roll = float(floor_value(r * range) + 1.0);
  }
  // Tested every turn on the last roll drawn, even one from an earlier turn.
  if (g.sabotage_roll == 1 && g.counts.cruisers > 0) g.triggers.sabotage_pending = 1;
}

// Progress rises only when minerals meet the same cost that update_minerals charges later in the
// turn. The new-game values (100 builders, skills 6, minerals 76) meet a cost of 5.4 and add
// 19.608 + 1.8, taking progress from 28 to 49.408.
void build_cruisers(Game& g) {
  FleetCounts& c = g.counts;
  CrewRoster& crew = g.crew;
  const double builders = crew.job_cruiser_build;
  if (crew.job_cruiser_build > 0 &&
      double(g.stats.minerals) >= builders / 20.0 - double(g.stats.skills) * 0.1 + 1.0) {
    c.cruiser_progress = float(double(c.cruiser_progress) + builders / 5.1 + double(g.stats.skills) * 0.3);
  }
  // At most two cruisers a turn.
  for (int i = 0; i < 2; ++i) {
    // Each pass finishes one cruiser from 100 progress. At 230 the loop gives two cruisers and
    // leaves 30; at 330 it leaves 130, which carries into the next turn.
    if (c.cruiser_progress >= 100) {
      add16(c.cruisers, 1.0);
      add(c.cruiser_progress, -100.0);
      add(g.stats.fuel, -1.1);
    }
  }
  cap_cruisers(g);
}

// For example, 3000 becomes 2700 and then 2660.
void a_tenth_and_forty_die(int16_t& population) {
  population = store16(double(population) * 0.9);
  add16(population, -40.0);
}

void update_population(Game& g) {
  int16_t& pop = g.counts.population;
  FleetStats& s = g.stats;
  // Keeps the figure from before any of this turn's losses.
  g.counts.population_before_turn = pop;

  // Both rolls are drawn every turn, whatever the population.
  const double policing_roll = floor_value(random_fraction(g) * double(g.crew.job_policing) * 0.2) + 1.0;
  // With 120 police the roll runs from 1 to 24, so one person is lost about once in 24 turns.
  if (pop > 500 && policing_roll == 1.0) add16(pop, -1.0);
  const double spy_roll = floor_value(random_fraction(g) * double(g.crew.job_spies) * 0.2) + 1.0;
  if (pop > 800 && spy_roll == 1.0 && g.crew.job_spies < 300) add16(pop, -1.0);

  if (s.biohealth <= 0) a_tenth_and_forty_die(pop);
  // Raising the condition first keeps a sick and broken fleet from losing
  // a tenth twice.
  if (s.biohealth <= 0 && s.fleet_condition < 10) s.fleet_condition = 10;
  if (s.fleet_condition <= 0) a_tenth_and_forty_die(pop);
  if (pop > 5000) add16(pop, -1.0);
  if (pop > 4420) add16(pop, -1.0);
  // The law tier takes 7 and the biohealth tier takes 5, and each gives back a whole-number share
  // of law × 0.07 or biohealth × 0.05. Each is therefore a net loss unless that value is near 100.
  if (pop > 2610) pop = store16(double(pop) + g.p.to_integer_checked(double(s.law_order) * 0.07) - 7.0);
  if (pop > 2170) pop = store16(double(pop) + g.p.to_integer_checked(double(s.biohealth) * 0.05) - 5.0);
  if (s.fleet_condition < 40) add16(pop, -floor_value(random_fraction(g) * 4.0));
}

// Only the demand d is scaled by usage_factor; the hydroponics yield, the spy loss and the fixed
// 0.35 are not. With population 6075 and the new-game values, d is −1 − 6076/1037 − 0.833 =
// −7.692, scaled to −4.115. Adding 0.75 from hydroponics, then losing 0.791 to spies and 0.35,
// leaves −4.506.
void update_food(Game& g) {
  FleetStats& s = g.stats;
  const CrewRoster& crew = g.crew;
  g.report.food_before = s.food;
  float d = float(-1.0 - (double(g.counts.population) + 1.0) /
                             (double(s.morale) + 1000.0 + double(s.skills) + double(s.science) +
                              double(s.biohealth) - double(s.law_order)));
  if (s.biohealth < 65) add(d, -((65.0 - double(s.biohealth)) * 0.05));
  if (crew.job_training > 0) add(d, -(double(crew.job_training) / 600.0));
  if (s.law_order < 70) add(d, -((70.0 - double(s.law_order)) * 0.015));
  d = float(double(d) * double(g.usage_factor));
  add(s.food, d);
  if (crew.job_hydroponics > 0) {
    s.food = float(double(s.food) + double(crew.job_hydroponics) * 0.005 + double(s.science) * 0.05);
  }
  add(s.food, -spy_term(g, 1000.0));
  add(s.food, -0.35);
}

void update_water(Game& g) {
  FleetStats& s = g.stats;
  const CrewRoster& crew = g.crew;
  g.report.water_before = s.water;
  float d =
      float(-(double(g.counts.population) + 1.0) / ((double(s.science) + double(s.biohealth)) * 2.5 + 900.0));
  if (s.biohealth < 60) add(d, -((60.0 - double(s.biohealth)) * 0.02));
  if (crew.job_fleet_repair > 0) add(d, -(double(crew.job_fleet_repair) / 800.0));
  if (crew.job_cruiser_build > 0) add(d, -(double(crew.job_cruiser_build) / 2000.0));
  d = float(double(d) * double(g.usage_factor));
  add(s.water, d);
  // Hydroponics drinks only what science does not save.
  if (crew.job_hydroponics > 0) {
    // With 100 on hydroponics and science 5, h is 0.9 and is drunk. Science of 25 or more brings h
    // to 0.5 or less, which costs nothing.
    const double h = (double(crew.job_hydroponics) - 2.0 * double(s.science)) * 0.01;
    if (h > 0.5) add(s.water, -h);
  }
  add(s.water, -spy_term(g, 1500.0));
  add(s.water, -0.5);
}

void update_minerals(Game& g) {
  FleetStats& s = g.stats;
  const CrewRoster& crew = g.crew;
  g.report.minerals_before = s.minerals;
  float d = 0;
  const double cost = double(crew.job_cruiser_build) / 20.0 - double(s.skills) * 0.1 + 1.0;
  // This test allows one mineral less than build_cruisers asks for. A negative cost, for example
  // 20 builders at skills 30 giving −1, charges 1 through d and 2.1 directly.
  if (crew.job_cruiser_build > 0 && double(s.minerals) >= cost - 1.0) {
    if (cost > 0) add(d, -cost);
    if (cost < 0) {
      add(d, -1.0);
      add(s.minerals, -2.1);
    }
  }
  // Charged whenever anyone builds, on top of the cost and outside usage_factor.
  if (crew.job_cruiser_build > 0) add(s.minerals, -1.0);
  if (crew.job_fleet_repair > 0 && s.fleet_condition < 95) {
    add(d, -(double(crew.job_fleet_repair) / (double(s.skills) + 50.0 + double(s.morale))));
  }
  if (crew.job_research > 0 && s.science < 96) add(d, -(double(crew.job_research) / 200.0));
  if (crew.job_medicine > 0 && s.biohealth < 96) add(d, -(double(crew.job_medicine) / 150.0));
  if (s.law_order < 65) add(d, -((65.0 - double(s.law_order)) / 20.0));
  d = float(double(d) * double(g.usage_factor));
  add(s.minerals, d);
  add(s.minerals, -spy_term(g, 1500.0));
  add(s.minerals, -0.5);
}

// Fuel has no demand term, so usage_factor does not apply.
void update_fuel(Game& g) {
  FleetStats& s = g.stats;
  const CrewRoster& crew = g.crew;
  g.report.fuel_before = s.fuel;
  add(s.fuel, double(s.science) * 0.01);
  add(s.fuel, -spy_term(g, 2500.0));
  if (crew.job_cruiser_build > 0) add(s.fuel, -(double(crew.job_cruiser_build) * 0.001));
  if (crew.job_fleet_repair > 0 && s.fleet_condition < 95)
    add(s.fuel, -(double(crew.job_fleet_repair) * 0.0015));
  add(s.fuel, -0.65);
}

// From the new-game values, condition goes 82 + 1.82 (repair) + 0.16 (police) − 1.882 (spies) −
// 1.1 (above 68) − 0.01 (gate 1) = 80.988.
void update_condition(Game& g) {
  FleetStats& s = g.stats;
  const CrewRoster& crew = g.crew;
  float& fc = s.fleet_condition;
  g.report.condition_before = fc;
  const double repair = crew.job_fleet_repair;
  if (crew.job_fleet_repair > 0 && fc < 95 &&
      double(s.minerals) >= repair / (double(s.skills) + 50.0 + double(s.morale))) {
    add(fc, (repair + double(s.skills) + double(s.morale)) / 50.0);
  }
  if (s.law_order < 65) add(fc, -((100.0 - double(s.law_order)) / 13.0));
  if (crew.job_policing > 0) add(fc, (double(crew.job_policing) + double(s.skills) * 4.0) / 900.0);
  add(fc, -((2000.0 - double(crew.job_spies) * 2.0) / 850.0));
  if (fc > 68) add(fc, -1.1);
  add(fc, -(double(g.voyage.gate) / 100.0));
  // An emergency refit costs no minerals.
  if (fc < 10 && crew.job_fleet_repair >= 900 && s.minerals >= 15) add(fc, 15.0);
  // Biohealth is updated later in the turn, so this floor tests last turn's biohealth.
  if (s.biohealth <= 5 && fc < 10) fc = 10;
}

// Runs after food and water, so the food and water tests see this turn's new values.
void update_morale(Game& g) {
  FleetStats& s = g.stats;
  const CrewRoster& crew = g.crew;
  const int16_t pop = g.counts.population;
  float& m = s.morale;
  g.report.morale_before = m;
  add(m, double(g.counts.cruisers) * 0.08);
  if (pop < 3000) add(m, -0.25);
  if (pop < 2000) add(m, -0.75);
  if (pop < 1000) add(m, -1.25);
  if (s.food > 60) add(m, 0.6);
  if (s.water > 60) add(m, 0.6);
  if (s.food < 35) add(m, -1.2);
  if (s.water < 35) add(m, -1.2);
  // Law 25, for example, costs 1 + 1 = 2.
  if (s.law_order < 50) m = float(double(m) - 1.0 - (50.0 - double(s.law_order)) / 25.0);
  if (s.law_order > 65) add(m, double(s.law_order) / 80.0);
  if (crew.job_entertainer > 0) add(m, double(crew.job_entertainer) / (220.0 - double(s.skills)));
  add(m, -spy_term(g, 1000.0));
  if (crew.job_spies > 50) {
    const double watched = double(crew.job_spies) * 0.012;
    // With 200 spies: 2.4 squared times 0.1 is 0.576.
    add(m, -(watched * watched * 0.1));
  }
  if (crew.job_policing > 400) add(m, -((double(crew.job_policing) - 400.0) * 0.009));
  if (s.biohealth > 60) add(m, double(s.biohealth) / 90.0);
  if (s.biohealth < 60) add(m, -((60.0 - double(s.biohealth)) * 0.04));
  if (crew.job_medicine > 0) add(m, double(crew.job_medicine) / 500.0);
  add(m, double(g.voyage.gate) / 90.0);
  if (m > 50) add(m, -0.75);
  if (m > 96) add(m, -floor_value(random_fraction(g) * 9.0));
}

void update_biohealth(Game& g) {
  FleetStats& s = g.stats;
  const CrewRoster& crew = g.crew;
  float& b = s.biohealth;
  g.report.biohealth_before = b;
  // At full health the fleet gains 0 to 4 more (the clamp takes it back).
  if (b >= 100) add(b, -(floor_value(random_fraction(g) * 5.0) - 4.0));
  if (crew.job_medicine > 0) add(b, (double(crew.job_medicine) + double(s.science) * 2.5) * 0.005);
  if (crew.job_training > 0) add(b, double(crew.job_training) / 1200.0);
  if (crew.job_entertainer > 0) add(b, double(crew.job_entertainer) / 1500.0);
  if (crew.job_recycling > 0) add(b, double(crew.job_recycling) / 2500.0);
  if (s.food <= 0) add(b, -11.3);
  if (s.water <= 0) add(b, -19.7);
  add(b, -spy_term(g, 1000.0));
  if (s.food < 20) add(b, -((30.0 - double(s.food)) * 0.1));
  if (s.water < 30) add(b, -((40.0 - double(s.water)) * 0.1));
  if (s.morale < 75) add(b, -((75.0 - double(s.morale)) * 0.025));
  if (s.law_order < 65) add(b, -((65.0 - double(s.law_order)) * 0.04));
  if (s.fleet_condition < 50) add(b, -((50.0 - double(s.fleet_condition)) * 0.02));
  if (s.fuel > 50) add(b, -0.5);
  if (g.counts.population > 2000) add(b, -0.87);
  if (b > 85) add(b, -0.85);
  // The medical rescue sets biohealth to 25 outright, for 4 minerals.
  if (b < 10 && crew.job_medicine >= 900 && s.minerals >= 4) {
    b = 25;
    add(s.minerals, -4.0);
  }
}

void update_law(Game& g) {
  FleetStats& s = g.stats;
  const CrewRoster& crew = g.crew;
  float& law = s.law_order;
  g.report.law_before = law;
  if (crew.job_policing > 0) {
    // Policing pulls law toward policing/20 + 75, where the step is zero: 120 police hold it at
    // 81, and from law 78 the step is 56/25 − 2 = 0.24.
    law = float(double(law) + (double(crew.job_policing) / 10.0 + 200.0 - double(law) * 2.0) / 25.0 - 2.0);
  }
  if (crew.job_policing > 0) add(law, double(s.skills) * 0.01);
  if (s.morale < 70) add(law, -((70.0 - double(s.morale)) / 100.0));
  if (s.morale >= 80) add(law, double(s.morale) / 200.0);
  if (s.food < 20) add(law, -3.0);
  if (s.water < 20) add(law, -3.0);
  if (s.biohealth < 50) add(law, -(4.0 - double(s.biohealth) * 0.05));
  if (s.biohealth > 50) add(law, double(s.biohealth) / 80.0);
  if (law < 80) add(law, double(g.voyage.gate) / 250.0);
  if (law < 80) add(law, double(s.science) / 100.0);
  if (crew.job_entertainer > 0) add(law, -(double(crew.job_entertainer) / (double(s.morale) * 2.0 + 200.0)));
  if (law > 20) add(law, -spy_term(g, 1000.0));
  if (law > 50) add(law, -0.75);
  if (law > 89) add(law, -0.9);
  // Above 93, law loses 0 to 14; below 5 it gains 0 to 9.
  if (law > 93) add(law, -floor_value(random_fraction(g) * 15.0));
  if (law < 5) add(law, floor_value(random_fraction(g) * 10.0));
}

void update_skills(Game& g) {
  FleetStats& s = g.stats;
  const CrewRoster& crew = g.crew;
  float& sk = s.skills;
  g.report.skills_before = sk;
  if (crew.job_training > 0) add(sk, (double(s.morale) + double(s.biohealth)) / 90.0);
  if (crew.job_training > 0) add(sk, double(crew.job_training) / 200.0);
  if (crew.job_navigation > 0) add(sk, double(crew.job_navigation) / 1800.0);
  if (crew.job_fleet_repair > 0) add(sk, double(crew.job_fleet_repair) / 3500.0);
  if (crew.job_entertainer > 0) add(sk, -(double(crew.job_entertainer) / (double(s.morale) + 990.0) * 5.5));
  add(sk, -spy_term(g, 1200.0));
  if (sk < 65) add(sk, double(s.biohealth) * 0.002);
  if (sk < 65) add(sk, 0.2);
  if (sk > 85) add(sk, -0.7);
  if (sk > 95) add(sk, -0.5);
}

// Runs after the skills, so research works with the new skills.
void update_science(Game& g) {
  FleetStats& s = g.stats;
  const CrewRoster& crew = g.crew;
  float& sc = s.science;
  g.report.science_before = sc;
  // The divisor falls as morale, skills, science and training rise, so research speeds up with
  // them. With morale 35, skills 12, science 5 and 500 trainers, 800 researchers add 800/324 ≈
  // 2.469.
  if (crew.job_research > 0) {
    add(sc, double(crew.job_research) / (401.0 - double(s.morale) - double(s.skills) - double(sc) -
                                         double(crew.job_training) * 0.05));
  }
  if (crew.job_medicine > 0) add(sc, double(crew.job_medicine) / 500.0);
  if (crew.job_navigation > 0) add(sc, double(crew.job_navigation) / 2000.0);
  if (crew.job_entertainer > 0)
    add(sc, -(double(crew.job_entertainer) / (double(s.morale) * 3.0 + 990.0) * 4.0));
  add(sc, -spy_term(g, 1200.0));
  if (sc < 65) add(sc, double(s.biohealth) * 0.004);
  if (sc < 65) add(sc, 0.15);
  if (sc > 85) add(sc, -0.7);
  if (sc > 95) add(sc, -0.5);
}

}  // namespace

void turn_simulation(Game& g) {
  start_of_turn(g);
  advance_threat(g);
  // Worked out once per turn, before update_science, so it uses the science from before this
  // turn's change.
  g.usage_factor = usage_factor_for(g);
  fuel_stop_and_sabotage(g);
  build_cruisers(g);
  update_population(g);
  update_food(g);
  update_water(g);
  update_minerals(g);
  update_fuel(g);
  update_condition(g);
  update_morale(g);
  update_biohealth(g);
  update_law(g);
  update_skills(g);
  update_science(g);
  // This is the guard from update_population again, now with this turn's biohealth, so the next
  // turn starts with condition at least 10 whenever biohealth has reached 0.
  if (g.stats.biohealth <= 0 && g.stats.fleet_condition < 10) g.stats.fleet_condition = 10;
}

// The sum of the ten values, added in double and stored once.
float stat_total_of(const FleetStats& s) {
  return float(double(s.food) + double(s.water) + double(s.fuel) + double(s.minerals) +
               double(s.fleet_condition) + double(s.morale) + double(s.biohealth) + double(s.skills) +
               double(s.law_order) + double(s.science));
}

void event_rolls(Game& g) {
  g.triggers.stat_total = stat_total_of(g.stats);
  // At a total of 550 or less no roll is drawn, and event_roll keeps its last value.
  if (g.triggers.stat_total > 550)
    g.triggers.event_roll = float(floor_value(random_fraction(g) * 80.0) + 1.0);
  if (g.voyage.gate > 10) {
    const double r = random_fraction(g);
    // Uses the same range as the sabotage roll, 1 to a tenth of the spies. Up to gate 10, spy_roll
    // keeps its old value.
    const double range = g.p.to_integer_checked(double(g.crew.job_spies) / 10.0);
    g.triggers.spy_roll = float(floor_value(r * range) + 1.0);
  }
}

Scene advance_turn(Game& g) {
  turn_simulation(g);
  // The panel refresh clamps the values, so the report and the event rolls see them clamped.
  refresh_status_panels(g);
  print_turn_report(g);
  event_rolls(g);
  return turn_end(g);
}

}  // namespace fleet
