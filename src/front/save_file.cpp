#include "front/save_file.hpp"

#include <array>
#include <cmath>
#include <variant>
#include <vector>

#include "platform/field_reader.hpp"
#include "platform/numeric.hpp"

namespace fleet {

namespace {

// What each field may hold, in file order: the values a game can have when
// it is saved. A slot outside these was not written by the game, and
// playing it would overflow the game's 16-bit arithmetic or break rules
// that the screens rely on, so it is refused as damaged. For the name the
// range is its length. Values are lo, lo + step, ... up to hi.
struct SaveFieldRange {
  const char* name;
  double lo, hi, step;
};

constexpr std::array<SaveFieldRange, kSaveFields> kSaveFieldRanges{{
    // A jump from gate 99 can reach 103, and the win is only decided on the
    // first idle pass after it.
    {"gate", 1, 103, 1},
    // The threat bar stores anything above 21 back as 21, and a jump sets 0.
    {"enemy_approach", 0, 21, 1},
    {"captain_name", 0, kCaptainNameMaxLength, 1},
    // Never more than were ever aboard. Below 0 only until the end test of
    // the next idle pass, which keys already waiting after a turn can put
    // off: turns in a row settle near -430, and harvest losses take a
    // little more.
    {"population", -2000, 7937, 1},
    {"cruisers", 0, 90, 1},
    // The panel refresh clamps every statistic, and a save truncates them.
    {"food", 0, 140, 1},
    {"water", 0, 140, 1},
    {"fuel", 0, 140, 1},
    {"minerals", 0, 140, 1},
    {"fleet_condition", 0, 100, 1},
    {"morale", 0, 100, 1},
    {"biohealth", 0, 100, 1},
    {"skills", 0, 100, 1},
    {"law_order", 0, 100, 1},
    {"science", 0, 100, 1},
    // A turn builds at most two cruisers and leaves less than 100 over.
    {"cruiser_progress", 0, 99, 1},
    // Crew move ten at a time up to the roster's caps; every cut is by 10
    // or 50 and stops at 0.
    {"job_hydroponics", 0, 990, 10},
    {"job_recycling", 0, 990, 10},
    {"job_fleet_repair", 0, 990, 10},
    {"job_cruiser_build", 0, 500, 10},
    {"job_medicine", 0, 990, 10},
    {"job_training", 0, 990, 10},
    {"job_policing", 0, 990, 10},
    {"job_entertainer", 0, 990, 10},
    {"job_navigation", 0, 990, 10},
    {"job_spies", 0, 990, 10},
    {"job_research", 0, 990, 10},
    // Planets 1 to 8 always hold the home system's or those drawn on
    // arrival: radius 2 to 13, colour 1 to 15.
    {"planet_1_radius", 2, 13, 1},
    {"planet_1_colour", 1, 15, 1},
    {"planet_2_radius", 2, 13, 1},
    {"planet_2_colour", 1, 15, 1},
    {"planet_3_radius", 2, 13, 1},
    {"planet_3_colour", 1, 15, 1},
    {"planet_4_radius", 2, 13, 1},
    {"planet_4_colour", 1, 15, 1},
    {"planet_5_radius", 2, 13, 1},
    {"planet_5_colour", 1, 15, 1},
    {"planet_6_radius", 2, 13, 1},
    {"planet_6_colour", 1, 15, 1},
    {"planet_7_radius", 2, 13, 1},
    {"planet_7_colour", 1, 15, 1},
    {"planet_8_radius", 2, 13, 1},
    {"planet_8_colour", 1, 15, 1},
    // A new game's 6001 to 6150, and the two rescues that bring people
    // (937 and 850) happen once each.
    {"population_ever", 6001, 7937, 1},
    {"teveli_returned", 0, 1, 1},
    {"obrix_met", 0, 1, 1},
    {"quastrin_met", 0, 1, 1},
    {"lumari_joined", 0, 1, 1},
}};

bool within(double value, const SaveFieldRange& range) {
  return value >= range.lo && value <= range.hi && std::fmod(value - range.lo, range.step) == 0.0;
}

constexpr float FleetStats::*kStatFields[] = {
    &FleetStats::food,      &FleetStats::water,           &FleetStats::fuel,
    &FleetStats::minerals,  &FleetStats::fleet_condition, &FleetStats::morale,
    &FleetStats::biohealth, &FleetStats::skills,          &FleetStats::law_order,
    &FleetStats::science};
constexpr float CrewRoster::*kJobFields[] = {
    &CrewRoster::job_hydroponics,   &CrewRoster::job_recycling,   &CrewRoster::job_fleet_repair,
    &CrewRoster::job_cruiser_build, &CrewRoster::job_medicine,    &CrewRoster::job_training,
    &CrewRoster::job_policing,      &CrewRoster::job_entertainer, &CrewRoster::job_navigation,
    &CrewRoster::job_spies,         &CrewRoster::job_research};
constexpr float RescueFlags::*kFlagFields[] = {&RescueFlags::teveli_returned, &RescueFlags::obrix_met,
                                               &RescueFlags::quastrin_met, &RescueFlags::lumari_joined};

// The one place that lists the 48 fields in file order, for writing,
// reading and comparing alike; each comes with its line of the range table.
template <class Record, class Visitor>
void for_each_field(Record& r, Visitor& v) {
  auto range = kSaveFieldRanges.begin();
  v.integer(r.gate, *range++);
  v.integer(r.enemy_approach, *range++);
  v.name(r.captain_name, *range++);
  v.integer(r.population, *range++);
  v.integer(r.cruisers, *range++);
  for (auto field : kStatFields) v.single(r.stats.*field, *range++);
  v.single(r.cruiser_progress, *range++);
  for (auto field : kJobFields) v.single(r.crew.*field, *range++);
  for (int i = 0; i < kSavedPlanets; ++i) {
    v.integer(r.planet_radius[i], *range++);
    v.integer(r.planet_colour[i], *range++);
  }
  v.integer(r.population_ever, *range++);
  for (auto field : kFlagFields) v.single(r.rescue.*field, *range++);
}

struct Writer {
  std::string line;
  void next(const std::string& text) {
    if (!line.empty()) line += ',';
    line += text;
  }
  void integer(int16_t value, const SaveFieldRange&) { next(trim_leading_spaces(format_integer(value))); }
  void single(float value, const SaveFieldRange&) { next(trim_leading_spaces(format_single(value))); }
  // Nothing is escaped: the name entry lets no double quote into a name.
  void name(const std::string& text, const SaveFieldRange&) { next("\"" + text + "\""); }
};

struct Collector {
  std::vector<std::variant<double, std::string>> values;
  void integer(int16_t value, const SaveFieldRange&) { values.emplace_back(double(value)); }
  void single(float value, const SaveFieldRange&) { values.emplace_back(double(value)); }
  void name(const std::string& text, const SaveFieldRange&) { values.emplace_back(text); }
};

// Codes the name entry never puts into a line: the two-byte keys' 0, the
// beep, Backspace, Tab (typed as blanks), the line ends and 28..31.
bool typable_name(const std::string& name, const SaveFieldRange& length) {
  if (!within(double(name.size()), length)) return false;
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0 || c == '"' || (c >= 7 && c <= 13) || (c >= 28 && c <= 31)) return false;
  }
  return true;
}

// Reads the fields in order with the platform's field rules and refuses
// the slot at the first field that is not what the game wrote.
struct Checker {
  FieldCursor cursor;
  int fields = 0;
  bool ok = true;

  // Fields 1..47 end at a comma, the last at the line end or the end of
  // the file.
  bool separator_fits() {
    ++fields;
    const bool last = fields == kSaveFields;
    return last ? cursor.last_end != FieldEnd::Comma : cursor.last_end == FieldEnd::Comma;
  }
  std::optional<double> number() {
    if (!ok || !cursor.field_left()) return fail();
    const NumberField field = read_number_field(cursor);
    if (!field.has_digits || !field.clean || !separator_fits()) return fail();
    return field.value;
  }
  std::nullopt_t fail() {
    ok = false;
    return std::nullopt;
  }

  // An integer field is rounded as the game's reader rounds it; the range
  // applies to what is stored.
  void integer(int16_t& into, const SaveFieldRange& range) {
    const std::optional<double> value = number();
    if (!value) return;
    if (!fits_integer16(*value)) return void(fail());
    const double whole = round_to_integer(*value);
    if (!within(whole, range)) return void(fail());
    into = store16(whole);
  }
  // A single is judged as the single it is stored as.
  void single(float& into, const SaveFieldRange& range) {
    const std::optional<double> value = number();
    if (!value) return;
    const auto stored = float(*value);
    if (!within(double(stored), range)) return void(fail());
    into = stored;
  }
  void name(std::string& into, const SaveFieldRange& length) {
    if (!ok || !cursor.field_left()) return void(fail());
    const bool opens_quoted = cursor.data[cursor.at] == '"';
    TextField field = read_text_field(cursor);
    if ((opens_quoted && !field.quoted) || !field.clean || !separator_fits() ||
        !typable_name(field.text, length))
      return void(fail());
    into = std::move(field.text);
  }
};

}  // namespace

bool SaveRecord::operator==(const SaveRecord& other) const {
  Collector mine, theirs;
  for_each_field(*this, mine);
  for_each_field(other, theirs);
  return mine.values == theirs.values;
}

SaveRecord save_record_of(const Game& g) {
  SaveRecord r;
  r.gate = g.voyage.gate;
  r.enemy_approach = g.voyage.enemy_approach;
  r.captain_name = g.voyage.captain_name;
  r.population = g.counts.population;
  r.cruisers = g.counts.cruisers;
  r.stats = g.stats;
  r.cruiser_progress = g.counts.cruiser_progress;
  r.crew = g.crew;
  for (int i = 0; i < kSavedPlanets; ++i) {
    r.planet_radius[i] = g.planets.planet_radius[i + 1];
    r.planet_colour[i] = g.planets.planet_colour[i + 1];
  }
  r.population_ever = g.counts.population_ever;
  r.rescue = g.rescue;
  return r;
}

void apply_save_record(Game& g, const SaveRecord& r) {
  g.voyage.gate = r.gate;
  g.voyage.enemy_approach = r.enemy_approach;
  g.voyage.captain_name = r.captain_name;
  g.counts.population = r.population;
  g.counts.cruisers = r.cruisers;
  g.stats = r.stats;
  g.counts.cruiser_progress = r.cruiser_progress;
  g.crew = r.crew;
  for (int i = 0; i < kSavedPlanets; ++i) {
    g.planets.planet_radius[i + 1] = r.planet_radius[i];
    g.planets.planet_colour[i + 1] = r.planet_colour[i];
  }
  g.counts.population_ever = r.population_ever;
  g.rescue = r.rescue;
}

std::string format_save_line(const SaveRecord& record) {
  Writer writer;
  for_each_field(record, writer);
  return writer.line;
}

SlotReading read_save_slot(std::string_view bytes) {
  SlotReading reading;
  if (bytes.empty()) {
    reading.problem = SlotProblem::Empty;
    return reading;
  }
  SaveRecord record;
  Checker checker{FieldCursor{bytes}};
  for_each_field(record, checker);
  // Nothing may follow the line.
  if (checker.ok && checker.fields == kSaveFields && checker.cursor.done())
    reading.record = std::move(record);
  return reading;
}

}  // namespace fleet
