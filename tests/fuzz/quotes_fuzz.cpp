// libFuzzer target: the radio quotes read as the game reads quotes.DAT, one
// hundred text fields with the platform's field rules, from memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/field_reader.hpp"

using namespace fleet;

namespace {

constexpr int kQuotes = 100;

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FieldCursor cursor{std::string_view(reinterpret_cast<const char*>(data), size)};
  for (int k = 1; k <= kQuotes && cursor.field_left(); ++k) {
    const size_t before = cursor.at;
    const TextField field = read_text_field(cursor, kLongestTextField);
    check(cursor.at > before && cursor.at <= size);
    // A field that opens with a double quote runs to the next one (or to the
    // end of the file) and holds none; any other ends at a comma or a line
    // end and keeps no trailing blanks.
    if (data[before] == '"') {
      check(field.text.find('"') == std::string::npos);
    } else {
      check(field.text.find_first_of(",\r\n") == std::string::npos);
      check(field.text.empty() || (field.text.back() != ' ' && field.text.back() != '\t'));
    }
    check(field.text.size() <= size && field.text.size() <= kLongestTextField);
  }
  return 0;
}
