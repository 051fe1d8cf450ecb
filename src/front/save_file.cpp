#include "front/save_file.hpp"

#include <cmath>
#include <variant>
#include <vector>

#include "platform/field_reader.hpp"
#include "platform/numeric.hpp"

namespace fleet {

namespace {

struct Range {
  double lo, hi;
};
constexpr Range kAny16{-32768, 32767};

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
// reading and comparing alike.
template <class Record, class Visitor>
void for_each_field(Record& r, Visitor& v) {
  v.integer(r.gate, Range{1, 103});
  v.integer(r.enemy_approach, kAny16);
  v.name(r.captain_name);
  v.integer(r.population, kAny16);
  v.integer(r.cruisers, Range{0, 90});
  for (auto field : kStatFields) v.single(r.stats.*field);
  v.single(r.cruiser_progress);
  for (auto field : kJobFields) v.single(r.crew.*field);
  for (int i = 0; i < kSavedPlanets; ++i) {
    v.integer(r.planet_radius[i], Range{0, 15});
    v.integer(r.planet_colour[i], Range{0, 15});
  }
  v.integer(r.population_ever, kAny16);
  for (auto field : kFlagFields) v.flag(r.rescue.*field);
}

struct Writer {
  std::string line;
  void next(const std::string& text) {
    if (!line.empty()) line += ',';
    line += text;
  }
  void integer(int16_t value, Range) { next(trim_leading_spaces(format_integer(value))); }
  void single(float value) { next(trim_leading_spaces(format_single(value))); }
  void flag(float value) { single(value); }
  // Nothing is escaped: the name entry lets no double quote into a name.
  void name(const std::string& text) { next("\"" + text + "\""); }
};

struct Collector {
  std::vector<std::variant<double, std::string>> values;
  void integer(int16_t value, Range) { values.emplace_back(double(value)); }
  void single(float value) { values.emplace_back(double(value)); }
  void flag(float value) { single(value); }
  void name(const std::string& text) { values.emplace_back(text); }
};

// Codes the name entry never puts into a line: the two-byte keys' 0, the
// beep, Backspace, Tab (typed as blanks), the line ends and 28..31.
bool typable_name(const std::string& name) {
  if (name.size() > kCaptainNameMaxLength) return false;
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

  void integer(int16_t& into, Range range) {
    const std::optional<double> value = number();
    if (!value) return;
    if (!fits_integer16(*value)) return void(fail());
    const double whole = round_to_integer(*value);
    if (whole < range.lo || whole > range.hi) return void(fail());
    into = store16(whole);
  }
  void single(float& into) {
    const std::optional<double> value = number();
    if (!value) return;
    const auto stored = float(*value);
    if (!std::isfinite(stored)) return void(fail());
    into = stored;
  }
  void flag(float& into) {
    const std::optional<double> value = number();
    if (!value) return;
    if (*value != 0.0 && *value != 1.0) return void(fail());
    into = float(*value);
  }
  void name(std::string& into) {
    if (!ok || !cursor.field_left()) return void(fail());
    const bool opens_quoted = cursor.data[cursor.at] == '"';
    TextField field = read_text_field(cursor);
    if ((opens_quoted && !field.quoted) || !field.clean || !separator_fits() || !typable_name(field.text))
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
