// libFuzzer target: the save-slot reader. Any bytes either give a whole,
// valid record or are refused; an accepted record writes a line that reads
// back as the same record.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "front/save_file.hpp"

using namespace fleet;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool within(double value, double lo, double hi) { return value >= lo && value <= hi; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const SlotReading reading = read_save_slot(bytes);
  if (!reading.record) {
    check(reading.problem == SlotProblem::Damaged || size == 0);
    return 0;
  }
  const SaveRecord& r = *reading.record;
  check(within(r.gate, 1, 103));
  check(within(r.cruisers, 0, 90));
  for (int i = 0; i < kSavedPlanets; ++i) {
    check(within(r.planet_radius[i], 0, 15));
    check(within(r.planet_colour[i], 0, 15));
  }
  for (const float flag :
       {r.rescue.teveli_returned, r.rescue.obrix_met, r.rescue.quastrin_met, r.rescue.lumari_joined})
    check(flag == 0.0f || flag == 1.0f);
  check(r.captain_name.size() <= kCaptainNameMaxLength);
  check(r.captain_name.find('"') == std::string::npos);

  // Written again, the record reads back whole; a second round changes
  // nothing more (the first may round a single to seven digits).
  const std::string line = format_save_line(r) + "\r\n";
  const SlotReading again = read_save_slot(line);
  check(again.record.has_value());
  check(format_save_line(*again.record) + "\r\n" == line);
  return 0;
}
