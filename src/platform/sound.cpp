#include <fstream>
#include <iterator>

#include "platform/platform.hpp"

namespace fleet {

// A sound that cannot be read is silence (handle 0), never an error box.
SoundHandle Platform::open_sound(std::string_view file, std::string_view /*options change nothing*/) {
  const auto path = map_data_name(file);
  if (!path) return 0;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return 0;
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad() || bytes.empty()) return 0;
  return backend_.audio().open(std::string(file), std::move(bytes));
}

void Platform::play_sound(SoundHandle h) {
  if (h != 0) backend_.audio().play(h);
}

void Platform::loop_sound(SoundHandle h) {
  if (h != 0) backend_.audio().loop(h);
}

void Platform::stop_sound(SoundHandle h) {
  if (h != 0) backend_.audio().stop(h);
}

void Platform::set_sound_volume(SoundHandle h, double gain) {
  if (h != 0) backend_.audio().set_volume(h, static_cast<float>(gain));
}

}  // namespace fleet
