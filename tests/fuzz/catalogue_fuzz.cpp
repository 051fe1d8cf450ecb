// libFuzzer target: the star-system catalogue's layout read with the
// platform's field rules from memory, as the game reads ZETH.DAT.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/field_reader.hpp"
#include "platform/numeric.hpp"
#include "voyage/catalogue_layout.hpp"

using namespace fleet;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// The platform's reading of a numbered file, without the file: past the end
// the source fails; a number outside 16 bits is stored as 0 (the game
// reports it as error 6 and goes on). Each number arrives with its record.
struct MemoryFields {
  FieldCursor cursor;
  long fields_read = 0;  // fields taken whole from the source
  bool text(std::string& into) {
    if (!cursor.field_left()) return false;
    ++fields_read;
    const size_t before = cursor.at;
    TextField field = read_text_field(cursor, kLongestTextField);
    check(cursor.at > before && cursor.at <= cursor.data.size());
    check(field.text.size() <= kLongestTextField);
    if (cursor.data[before] != '"') {
      check(field.text.find_first_of(",\r\n") == std::string::npos);
      check(field.text.empty() || (field.text.back() != ' ' && field.text.back() != '\t'));
    } else {
      check(field.text.find('"') == std::string::npos);
    }
    into = std::move(field.text);
    return true;
  }
  bool integer(int16_t& into, int record, std::string_view) {
    check(record >= 1 && record <= kCatalogueSystems && record == fields_read / 5 + 1);
    if (!cursor.field_left()) return false;
    ++fields_read;
    const size_t before = cursor.at;
    const NumberField field = read_number_field(cursor);
    check(cursor.at > before && cursor.at <= cursor.data.size());
    check(field.has_digits || field.value == 0.0);
    into = fits_integer16(field.value) ? store16(field.value) : 0;
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StarSystem systems;
  MemoryFields fields{FieldCursor{std::string_view(reinterpret_cast<const char*>(data), size)}};
  const std::vector<CatalogueFault> faults = read_star_system_records(fields, systems);
  // Entries 0 and 101..105 are never filled.
  check(systems.system_names[0].empty() && systems.system_yield[0].empty());
  for (int n = kCatalogueSystems + 1; n < kSystemTableSize; ++n) check(systems.system_names[n].empty());

  // Whatever the file held, every number the screens draw with is in its
  // range once read: no later box can come from the catalogue.
  for (const CatalogueNumber& number : kCatalogueNumbers)
    for (int16_t value : systems.*number.table) check(value >= number.lowest && value <= number.highest);

  // Every value put right or left unknown was reported, in file order, and
  // nothing else: a record read whole has a known yield level or a fault.
  const int records_read = int(fields.fields_read / 5);
  int previous = 0;
  for (const CatalogueFault& fault : faults) {
    check(fault.record >= previous && fault.record >= 1 && fault.record <= kCatalogueSystems);
    check(fault.value.size() <= 25);
    previous = fault.record;
  }
  for (int n = 1; n <= records_read && n <= kCatalogueSystems; ++n) {
    const bool known = find_yield_level(systems.system_yield[size_t(n)]) != nullptr;
    const bool reported = std::any_of(faults.begin(), faults.end(), [n](const CatalogueFault& f) {
      return f.record == n && f.field == kYieldField;
    });
    check(known != reported);
  }
  return 0;
}
