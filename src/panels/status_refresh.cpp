// The one routine that brings the fleet back into its legal ranges and shows
// it: every subsystem calls refresh_status_panels after changing the state.
#include <array>
#include <string>

#include "panels/panel_cells.hpp"
#include "panels/panels.hpp"

namespace fleet {

namespace {

// ---- crew cuts ----

struct CrewCut {
  float CrewRoster::*job;
  float refresh_step;
  float balance_step;  // the idle pass spares navigators and spies
};

// The order in which a crew shortage is taken from the jobs.
constexpr std::array<CrewCut, 11> kCrewCuts{{
    {&CrewRoster::job_cruiser_build, 50, 50},
    {&CrewRoster::job_research, 50, 50},
    {&CrewRoster::job_recycling, 50, 50},
    {&CrewRoster::job_hydroponics, 50, 50},
    {&CrewRoster::job_training, 50, 50},
    {&CrewRoster::job_policing, 50, 50},
    {&CrewRoster::job_entertainer, 50, 50},
    {&CrewRoster::job_fleet_repair, 50, 50},
    {&CrewRoster::job_medicine, 50, 50},
    {&CrewRoster::job_navigation, 50, 10},
    {&CrewRoster::job_spies, 50, 10},
}};

// ---- clamps ----

using FloatField = float& (*)(Game&);

constexpr FloatField kFood = [](Game& g) -> float& { return g.stats.food; };
constexpr FloatField kWater = [](Game& g) -> float& { return g.stats.water; };
constexpr FloatField kFuel = [](Game& g) -> float& { return g.stats.fuel; };
constexpr FloatField kMinerals = [](Game& g) -> float& { return g.stats.minerals; };
constexpr FloatField kCondition = [](Game& g) -> float& { return g.stats.fleet_condition; };
constexpr FloatField kMorale = [](Game& g) -> float& { return g.stats.morale; };
constexpr FloatField kBiohealth = [](Game& g) -> float& { return g.stats.biohealth; };
constexpr FloatField kSkills = [](Game& g) -> float& { return g.stats.skills; };
constexpr FloatField kLawOrder = [](Game& g) -> float& { return g.stats.law_order; };
constexpr FloatField kScience = [](Game& g) -> float& { return g.stats.science; };
constexpr FloatField kHydroponics = [](Game& g) -> float& { return g.crew.job_hydroponics; };
constexpr FloatField kRecycling = [](Game& g) -> float& { return g.crew.job_recycling; };
constexpr FloatField kFleetRepair = [](Game& g) -> float& { return g.crew.job_fleet_repair; };
constexpr FloatField kCruiserBuild = [](Game& g) -> float& { return g.crew.job_cruiser_build; };
constexpr FloatField kMedicine = [](Game& g) -> float& { return g.crew.job_medicine; };
constexpr FloatField kTraining = [](Game& g) -> float& { return g.crew.job_training; };
constexpr FloatField kPolicing = [](Game& g) -> float& { return g.crew.job_policing; };
constexpr FloatField kEntertainer = [](Game& g) -> float& { return g.crew.job_entertainer; };
constexpr FloatField kNavigation = [](Game& g) -> float& { return g.crew.job_navigation; };
constexpr FloatField kSpies = [](Game& g) -> float& { return g.crew.job_spies; };
constexpr FloatField kResearch = [](Game& g) -> float& { return g.crew.job_research; };
constexpr FloatField kProgress = [](Game& g) -> float& { return g.counts.cruiser_progress; };

// Whether the limit itself already counts as out of range matters: a store
// at exactly the limit still stops the jobs that depend on it.
enum class Sense { AtOrBelow, Below, AtOrAbove, Above };

struct Clamp {
  FloatField value;
  Sense sense;
  float limit;                             // also the value it is set back to
  std::array<FloatField, 4> stopped_jobs;  // set to 0 along with it
};

bool out_of_range(float v, Sense sense, float limit) {
  switch (sense) {
    case Sense::AtOrBelow: return v <= limit;
    case Sense::Below: return v < limit;
    case Sense::AtOrAbove: return v >= limit;
    case Sense::Above: return v > limit;
  }
  return false;
}

using S = Sense;
// In this order; the cruiser count is clamped between the last two rows.
constexpr std::array<Clamp, 33> kClamps{{
    {kFood, S::AtOrBelow, 0, {}},
    {kWater, S::AtOrBelow, 0, {kHydroponics}},
    {kFuel, S::AtOrBelow, 0, {kCruiserBuild}},
    {kMinerals, S::AtOrBelow, 0, {kFleetRepair, kCruiserBuild, kMedicine, kResearch}},
    {kCondition, S::Below, 0, {}},
    {kMorale, S::AtOrBelow, 0, {kTraining, kResearch}},
    {kBiohealth, S::Below, 0, {}},
    {kSkills, S::Below, 0, {}},
    {kLawOrder, S::Below, 0, {}},
    {kScience, S::Below, 0, {}},
    {kHydroponics, S::Below, 0, {}},
    {kRecycling, S::Below, 0, {}},
    {kFleetRepair, S::Below, 0, {}},
    {kCruiserBuild, S::Below, 0, {}},
    {kProgress, S::Below, 0, {}},
    {kMedicine, S::Below, 0, {}},
    {kTraining, S::Below, 0, {}},
    {kPolicing, S::Below, 0, {}},
    {kEntertainer, S::Below, 0, {}},
    {kNavigation, S::Below, 0, {}},
    {kSpies, S::Below, 0, {}},
    {kSpies, S::Above, 990, {}},
    {kResearch, S::Below, 0, {}},
    {kFood, S::AtOrAbove, 140, {kHydroponics}},
    {kWater, S::Above, 140, {}},
    {kFuel, S::Above, 140, {}},
    {kMinerals, S::Above, 140, {}},
    {kCondition, S::AtOrAbove, 100, {}},
    {kMorale, S::AtOrAbove, 100, {}},
    {kBiohealth, S::AtOrAbove, 100, {}},
    {kSkills, S::AtOrAbove, 100, {}},
    {kLawOrder, S::AtOrAbove, 100, {}},
    {kScience, S::AtOrAbove, 100, {}},
}};
constexpr Clamp kProgressClamp{kProgress, S::Below, 0, {}};

void apply(Game& g, const Clamp& clamp) {
  float& v = clamp.value(g);
  if (!out_of_range(v, clamp.sense, clamp.limit)) return;
  v = clamp.limit;
  for (FloatField job : clamp.stopped_jobs) {
    if (job != nullptr) job(g) = 0;
  }
}

void apply_clamps(Game& g) {
  for (const Clamp& clamp : kClamps) apply(g, clamp);
  cap_cruisers(g);
  if (g.counts.cruisers < 0) g.counts.cruisers = 0;
  apply(g, kProgressClamp);
}

// ---- the Resources/Stats panel ----

struct StatBar {
  float FleetStats::*value;
  int row;
  int glyph;
  const char* label;
  int text_colour;
  int bar_colour;
  int bar_y;  // the bar spans bar_y..bar_y + 5
};

constexpr std::array<StatBar, 10> kStatBars{{
    {&FleetStats::food, 2, glyph::kFood, " Food", 10, 10, 35},
    {&FleetStats::water, 4, glyph::kWater, " Water", 9, 9, 68},
    {&FleetStats::fuel, 6, glyph::kFuel, " Rdiactvs", 5, 5, 99},
    {&FleetStats::minerals, 8, glyph::kMinerals, " Mtl/Chms", 7, 8, 130},
    {&FleetStats::fleet_condition, 10, glyph::kCondition, " Mechanix", 14, 14, 164},
    {&FleetStats::morale, 12, glyph::kMorale, " Morale", 12, 12, 193},
    {&FleetStats::biohealth, 14, glyph::kBiohealth, " BioHlth", 4, 4, 227},
    {&FleetStats::skills, 16, glyph::kSkills, " Skills", 13, 13, 258},
    {&FleetStats::law_order, 18, glyph::kLawOrder, " Law/Ordr", 6, 6, 290},
    {&FleetStats::science, 20, glyph::kScience, " Science", 3, 3, 321},
}};

void draw_stats_panel(Game& g) {
  auto& p = g.p;
  // The strip at the right edge of the roster box, where the job counts end
  // and the roster shows its marker, and the bar area.
  p.draw_line(600, 40, 630, 420, 0, LineKind::FilledBox);
  p.draw_line(15, 35, 160, 326, 0, LineKind::FilledBox);
  // A pending left/right request of the roster or the combat screen is dropped.
  g.ui.adjust_step = 0;
  for (const StatBar& bar : kStatBars) {
    const float v = g.stats.*bar.value;
    p.set_text_colour(bar.text_colour);
    p.set_text_cursor(bar.row, 3);
    p.print_items(
        {p.char_string(bar.glyph), bar.label, format_single(static_cast<float>(truncate_value(v))) + " "});
    p.draw_line(15, bar.bar_y, 15.0 + double(v), bar.bar_y + 5, bar.bar_colour, LineKind::FilledBox);
  }
}

// The deaths of the last turn, beside the population.
void draw_deaths_figure(Game& g) {
  auto& p = g.p;
  p.set_text_colour(g.ui.ui_colour == 4 ? 5 : 4);
  p.print_at(2, 74, "      ");
  const double deaths = double(g.counts.population_before_turn) - double(g.counts.population);
  p.set_text_cursor(2, 74);
  p.print_items({format_integer(p.to_integer_checked(deaths)) + " "});
  // The minus lands on the number's leading blank: deaths read as a loss.
  p.print_at(2, 74, "-");
}

constexpr const char* kCruiserIconPath = "c11 r1 c15 h1 g1 f1 d1 l1 c15 d2 br2 c15 u2";

// One icon per cruiser from the pen, 20 to a row.
void draw_icon_rows(Game& g) {
  auto& ui = g.ui;
  const int count = g.counts.cruisers;
  int i = 1;
  for (; i <= count; ++i) {
    ui.loop_index = store16(i);
    g.p.plot_point(ui.icon_x, ui.icon_y);
    g.p.draw_path(kCruiserIconPath);
    ui.icon_x = static_cast<float>(double(ui.icon_x) + 10.0);
    if (ui.icon_x > 210) {
      ui.icon_x = 15;
      ui.icon_y = static_cast<float>(double(ui.icon_y) + 10.0);
    }
  }
  ui.loop_index = store16(i);
}

void clear_icon_area(Game& g) { g.p.draw_line(10, 370, 210, 430, 0, LineKind::FilledBox); }

}  // namespace

void cap_cruisers(Game& g) {
  if (g.counts.cruisers > 89) {
    g.counts.cruisers = 90;
    g.crew.job_cruiser_build = 0;
    g.counts.cruiser_progress = 0;
  }
}

bool drop_uncrewed_cruiser(Game& g) {
  if (int(g.counts.population) >= 18 * int(g.counts.cruisers)) return false;
  g.counts.cruisers = store16(double(g.counts.cruisers) - 1.0);
  draw_cruiser_icons(g);
  return true;
}

void recount_free_crew(Game& g) {
  const CrewRoster& c = g.crew;
  const double free = double(g.counts.population) - 18.0 * double(g.counts.cruisers) -
                      double(c.job_hydroponics) - double(c.job_recycling) - double(c.job_fleet_repair) -
                      double(c.job_cruiser_build) - double(c.job_medicine) - double(c.job_training) -
                      double(c.job_policing) - double(c.job_entertainer) - double(c.job_navigation) -
                      double(c.job_spies) - double(c.job_research);
  g.counts.free_crew = store16(static_cast<float>(free));
}

// Both callers recount around every row: the refresh after each row, the
// crew balance before each row and once after the last, which comes to the
// same sequence of recounts.
void cut_crew_deficit(Game& g, bool balance) {
  recount_free_crew(g);
  for (const CrewCut& cut : kCrewCuts) {
    float& job = g.crew.*cut.job;
    if (g.counts.free_crew < 0) {
      job = static_cast<float>(double(job) - double(balance ? cut.balance_step : cut.refresh_step));
    }
    // A job smaller than its step gives only what it has.
    if (job < 0) job = 0;
    recount_free_crew(g);
  }
}

void draw_cruiser_icons(Game& g) {
  clear_icon_area(g);
  g.ui.icon_x = 15;
  g.ui.icon_y = 380;
  draw_icon_rows(g);
}

void draw_cruisers_panel(Game& g) {
  auto& p = g.p;
  clear_icon_area(g);
  p.set_text_colour(15);
  p.set_text_cursor(27, 21);
  p.print_items({format_integer(18 * int(g.counts.cruisers)) + " "});
  // The count stands on the box's top border; the border glyph behind it
  // mends the border where a shorter number replaced a longer one.
  p.set_text_colour(g.ui.ui_colour);
  p.set_text_cursor(23, 13);
  p.print_items({format_integer(g.counts.cruisers) + " ", p.char_string(glyph::kDoubleHorizontal)});
  g.ui.icon_x = 15;
  g.ui.icon_y = 380;
  draw_icon_rows(g);
}

void refresh_status_panels(Game& g) {
  // A shortage of crew: first the cruisers nobody can man, then one cut per
  // job. A larger shortage waits for the next call.
  recount_free_crew(g);
  if (g.counts.free_crew < 0) {
    drop_uncrewed_cruiser(g);
    cut_crew_deficit(g, false);
  }
  drop_uncrewed_cruiser(g);

  apply_clamps(g);

  draw_stats_panel(g);
  draw_roster_costs_panel(g);
  draw_deaths_figure(g);

  if (g.counts.cruisers < 0) g.counts.cruisers = 0;
  cap_cruisers(g);
  draw_cruisers_panel(g);

  draw_threat_bar(g);
  // The command screen counts down to the policing estimate longer than the
  // roster does.
  draw_policing_cell(g, 26);
}

}  // namespace fleet
