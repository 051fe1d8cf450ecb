// The "Roster costs" box: population figures, the eleven job counts and, on
// the row above each job, what it costs and yields. The figures are only
// estimates; the turn update applies its own formulas.
#include <string>

#include "fleet/fleet.hpp"
#include "panels/panel_cells.hpp"
#include "panels/panels.hpp"

namespace fleet {

namespace {

// Each figure ends in one blank, so a figure that shrinks by a digit covers the last character of
// the longer one printed there before.
std::string integer_item(long long value) { return format_integer(value) + " "; }
std::string single_item(double value) { return format_single(static_cast<float>(value)) + " "; }

// Every cell of the panel is printed from its own position and ends its line.
void print_cell(Game& g, int row, int column, std::initializer_list<std::string_view> items) {
  g.p.set_text_cursor(row, column);
  g.p.print_items(items, true);
}

// A switch of the estimates: 1 while its crew works, else 0.
int16_t on_when_crewed(float job) { return job > 0 ? 1 : 0; }

// Population, free crew and dead at the top right, plus the crew aboard the cruisers in the
// "Cruisers" box.
void draw_header(Game& g) {
  auto& p = g.p;
  p.set_text_colour(15);
  print_cell(g, 2, 62, {"HUMANS:", integer_item(g.counts.population), "   "});

  // Free crew is recounted first, so the figure and its colour follow the job counts as they are
  // now.
  recount_free_crew(g);
  int colour = 15;
  // The later test wins: 60 free stays colour 15, 30 turns 5, and 0 or fewer turns 4.
  if (g.counts.free_crew < 50) colour = 5;
  if (g.counts.free_crew < 1) colour = 4;
  p.set_text_colour(colour);
  print_cell(g, 3, 62, {"Free:", integer_item(g.counts.free_crew)});

  p.set_text_colour(4);
  const double dead = double(g.counts.population_ever) - double(g.counts.population);
  print_cell(g, 4, 62, {"Dead:", integer_item(p.to_integer_checked(dead))});

  // The crew aboard the cruisers, inside the "Cruisers" box.
  p.set_text_colour(15);
  // Eighteen crew per cruiser: 3 cruisers print "54 ".
  print_cell(g, 27, 21, {integer_item(18 * int(g.counts.cruisers)), " "});
}

void draw_job_lines(Game& g) {
  for (const RosterJob& line : kRosterRows) {
    // Row 25 has no count, so it prints only its label as a header.
    if (line.count == nullptr) {
      print_cell(g, line.row, 62, {line.label});
    } else {
      print_cell(g, line.row, 62, {line.label, single_item(g.crew.*line.count)});
    }
  }
}

// The saved share is (recycling × 0.5 + science × 3) × 0.1, and 0 without recycling crew: 100 crew
// and science 10 give (50 + 30) × 0.1 = 8.
void draw_recycling(Game& g) {
  const CrewRoster& c = g.crew;
  const FleetStats& s = g.stats;
  // The usage factor is stored here and read by the hydroponics, mineral and cruiser cells, so
  // this cell must be drawn before them.
  g.usage_factor = usage_factor_for(g);
  g.ui.est_recycling_on = on_when_crewed(c.job_recycling);
  const double saved =
      (double(c.job_recycling) * 0.5 + double(s.science) * 3.0) * 0.1 * g.ui.est_recycling_on;
  print_cell(g, 4, 74, {single_item(truncate_value(saved)), "% "});
}

void draw_hydroponics(Game& g) {
  auto& p = g.p;
  auto& ui = g.ui;
  const double hydro = g.crew.job_hydroponics;
  const double science = g.stats.science;
  ui.est_hydro_on = on_when_crewed(g.crew.job_hydroponics);
  ui.est_hydro_floor = 0;
  auto water_term = [&] { return (hydro - 2.0 * science) * 0.01 * double(g.usage_factor) * ui.est_hydro_on; };
  // Science alone can make the water bill negative; the cell then shows a
  // token cost of 1 instead.
  if (water_term() < 0) {
    ui.est_hydro_on = 0;
    ui.est_hydro_floor = 1;
  }
  p.set_text_colour(9);
  print_cell(g, 6, 65, {integer_item(ui.est_hydro_floor + p.to_integer_checked(water_term()))});
  // The label is printed after the figure; its "-" lands on column 65, the figure's leading blank,
  // so the cost reads as a loss.
  print_cell(g, 6, 62, {p.char_string(glyph::kWater) + ": -"});

  // The switch may have been cleared for the water cost; the food gain uses it again whenever
  // hydroponics is crewed.
  if (g.crew.job_hydroponics > 0) ui.est_hydro_on = 1;
  p.set_text_colour(10);
  print_cell(g, 6, 72,
             {integer_item(p.to_integer_checked(science * 0.05 * ui.est_hydro_on + hydro * 0.005))});
  print_cell(g, 6, 70, {p.char_string(glyph::kFood) + ": "});
}

// Repair costs repair ÷ (skills + 50 + morale) × usage; medicine costs medicine ÷ 150 (300 crew
// give 2) and research research ÷ 200.
void draw_mineral_costs(Game& g) {
  auto& p = g.p;
  const CrewRoster& c = g.crew;
  const FleetStats& s = g.stats;
  p.set_text_colour(7);
  const double repair =
      double(c.job_fleet_repair) / (double(s.skills) + 50.0 + double(s.morale)) * double(g.usage_factor);
  print_cell(g, 8, 65, {integer_item(p.to_integer_checked(repair))});
  print_cell(g, 12, 65, {integer_item(p.to_integer_checked(double(c.job_medicine) / 150.0))});
  print_cell(g, 22, 65, {integer_item(p.to_integer_checked(double(c.job_research) / 200.0))});
  const std::string label = p.char_string(glyph::kMinerals) + ": -";
  // The labels come last so each "-" lands on the leading blank of its figure.
  for (int row : {8, 12, 22}) print_cell(g, row, 62, {label});
}

void draw_cruiser_building(Game& g) {
  auto& p = g.p;
  auto& ui = g.ui;
  const double build = g.crew.job_cruiser_build;
  const double skills = g.stats.skills;
  // Clears the rate's columns and puts "%" at column 75 before the rate is printed at column 70.
  print_cell(g, 10, 71, {"    %"});

  // Build 51 and skills 10 give 10 + 3 + 1 = 14 %.
  const double rate = build / 5.1 + skills * 0.3 + 1.0;
  ui.est_cruiser_on = on_when_crewed(g.crew.job_cruiser_build);
  if (rate < 0) ui.est_cruiser_on = 0;
  print_cell(g, 10, 70, {integer_item(p.to_integer_checked(rate * ui.est_cruiser_on))});

  ui.est_cruiser_cost_on = on_when_crewed(g.crew.job_cruiser_build);
  // Build 100, skills 10, usage 1 give 5 − 1 + 1 = 5; the 2 added when the rate switch is on makes
  // 7. A cost that rounds negative drops to 0 through its switch.
  const double cost = (build / 5.0 / 4.0 - skills * 0.1 + 1.0) * double(g.usage_factor);
  if (p.to_integer_checked(cost * ui.est_cruiser_cost_on) < 0) ui.est_cruiser_cost_on = 0;
  const int shown = p.to_integer_checked(cost * ui.est_cruiser_cost_on) + 2 * ui.est_cruiser_on;
  print_cell(g, 10, 65, {integer_item(shown)});
  print_cell(g, 10, 62, {p.char_string(glyph::kMinerals) + ": -"});
}

void draw_repair_gain(Game& g) {
  auto& p = g.p;
  g.ui.est_repair_on = on_when_crewed(g.crew.job_fleet_repair);
  p.set_text_colour(14);
  // Repair 100, skills 20 and morale 30 give 150 ÷ 50 = 3.0.
  const double gain = (double(g.crew.job_fleet_repair) + double(g.stats.skills) + double(g.stats.morale)) /
                      50.0 * g.ui.est_repair_on;
  print_cell(g, 8, 72, {single_item(truncate_value(gain))});
  print_cell(g, 8, 70, {p.char_string(glyph::kCondition) + ": "});
}

void draw_medicine_gains(Game& g) {
  auto& p = g.p;
  const double medicine = g.crew.job_medicine;
  g.ui.est_medicine_on = on_when_crewed(g.crew.job_medicine);
  p.set_text_colour(4);
  // Medicine 200 and science 40 give (200 + 100) × 0.005 = 1.5; the morale gain, medicine ÷ 500,
  // is not gated by the switch.
  const double health = (medicine + double(g.stats.science) * 2.5) * 0.005 * g.ui.est_medicine_on;
  print_cell(g, 12, 71, {single_item(truncate_value(health)), "  "});
  print_cell(g, 12, 69, {p.char_string(glyph::kBiohealth) + ": "});
  p.set_text_colour(12);
  print_cell(g, 12, 75,
             {p.char_string(glyph::kMorale), ":", integer_item(p.to_integer_checked(medicine / 500.0))});
}

void draw_training(Game& g) {
  auto& p = g.p;
  g.ui.est_training_on = on_when_crewed(g.crew.job_training);
  p.set_text_colour(13);
  // Only the morale-and-biohealth term waits for training crew; each term is rounded on its own
  // before they are added.
  const int gain = p.to_integer_checked(double(g.crew.job_training) / 200.0) +
                   p.to_integer_checked((double(g.stats.morale) + double(g.stats.biohealth)) / 90.0 *
                                        g.ui.est_training_on);
  print_cell(g, 14, 62, {p.char_string(glyph::kSkills), ":", integer_item(gain)});
  // A food cost without a figure: the glyph lands between "-" and ")".
  p.set_text_colour(15);
  print_cell(g, 14, 68, {"(- )"});
  p.set_text_colour(10);
  print_cell(g, 14, 70, {p.char_string(glyph::kFood)});
}

void draw_entertainer_navigation_research(Game& g) {
  auto& p = g.p;
  const CrewRoster& c = g.crew;
  const FleetStats& s = g.stats;
  p.set_text_colour(15);
  // The blanks at columns 70 and 74 of this placeholder take the skills and science glyphs printed
  // next.
  print_cell(g, 18, 68, {"(- , - )"});
  p.set_text_colour(13);
  print_cell(g, 18, 70, {p.char_string(glyph::kSkills)});
  p.set_text_colour(3);
  print_cell(g, 18, 74, {p.char_string(glyph::kScience)});

  p.set_text_colour(14);
  print_cell(g, 20, 62, {p.char_string(glyph::kCondition) + ":+ if jumping"});

  // Medicine adds science in the turn update too, so it shows here.
  p.set_text_colour(3);
  // Morale, skills and science 50 each with training 20 leave 401 − 150 − 1 = 250; research 500
  // then gives 2.
  const double research = double(c.job_research) / (401.0 - double(s.morale) - double(s.skills) -
                                                    double(s.science) - double(c.job_training) * 0.05);
  const int science_gain =
      p.to_integer_checked(research) + p.to_integer_checked(double(c.job_medicine) / 500.0);
  print_cell(g, 22, 70, {p.char_string(glyph::kScience), ":", integer_item(science_gain)});

  p.set_text_colour(12);
  // The divisor shrinks as skills rise: skills 20 give entertainer ÷ 200.
  const double morale = double(c.job_entertainer) / (220.0 - double(s.skills));
  print_cell(g, 18, 62, {p.char_string(glyph::kMorale), ":", integer_item(p.to_integer_checked(morale))});

  p.set_text_colour(8);
  print_cell(g, 24, 62, {"= (Classified) ="});
}

}  // namespace

void draw_policing_cell(Game& g, int last_countdown_gate) {
  auto& p = g.p;
  const int gate = g.voyage.gate;
  p.set_text_colour(6);
  p.set_text_cursor(16, 62);
  if (gate <= last_countdown_gate) {
    // Counts up to 99 at the last gate of the countdown.
    p.print_items({"Calc%", integer_item(gate + 99 - last_countdown_gate)});
  } else if (g.crew.job_policing > 0) {
    // Policing 500 and law 50 give (50 + 200 − 100) ÷ 25 − 2 = 4.
    const double gain =
        (double(g.crew.job_policing) / 10.0 + 200.0 - double(g.stats.law_order) * 2.0) / 25.0 - 2.0;
    p.print_items({p.char_string(glyph::kLawOrder), ":", integer_item(p.to_integer_checked(gain)), "   "});
  } else {
    // The blanks cover a figure printed on an earlier draw.
    p.print_items({p.char_string(glyph::kLawOrder), ":     "});
  }
}

void draw_roster_costs_panel(Game& g) {
  draw_header(g);
  draw_job_lines(g);
  draw_recycling(g);
  draw_hydroponics(g);
  draw_mineral_costs(g);
  draw_cruiser_building(g);
  draw_repair_gain(g);
  draw_medicine_gains(g);
  draw_training(g);
  // refresh_status_panels redraws this cell afterwards with gate 26, and that later countdown is
  // the one left on screen.
  draw_policing_cell(g, 19);
  draw_entertainer_navigation_research(g);
}

}  // namespace fleet
