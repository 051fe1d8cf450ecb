// libFuzzer target: the star-system catalogue's layout read with the
// platform's field rules from memory, as the game reads ZETH.DAT.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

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
// reports it as error 6 and goes on).
struct MemoryFields {
  FieldCursor cursor;
  bool text(std::string& into) {
    if (!cursor.field_left()) return false;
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
  bool integer(int16_t& into) {
    if (!cursor.field_left()) return false;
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
  read_star_system_records(fields, systems);
  // Entries 0 and 101..105 are never filled.
  check(systems.system_names[0].empty() && systems.system_yield[0].empty());
  for (int n = kCatalogueSystems + 1; n < kSystemTableSize; ++n) check(systems.system_names[n].empty());
  return 0;
}
