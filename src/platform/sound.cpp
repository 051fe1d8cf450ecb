#include <span>

#include "platform/data_read.hpp"
#include "platform/platform.hpp"

namespace fleet {

// A sound that cannot be read is silence (handle 0), never an error box; the
// player is told on standard error which file it was and why.
SoundHandle Platform::open_sound(std::string_view file, std::string_view /*options change nothing*/) {
  const auto not_played = [&](const std::string& why) {
    notice("sound " + std::string(file) + " not played: " + why);
    return SoundHandle{0};
  };
  // Its check waits on a decoder process: the player sees what is drawn so
  // far ("Loading..." at program start) rather than an empty window.
  present();
  const auto path = map_data_name(file);
  if (!path) return not_played("its name leaves the data folder");
  DataRead read = read_data_file(*path);
  if (read.status != DataRead::Status::Read) return not_played(data_read_problem(read));
  const auto file_bytes = std::span(reinterpret_cast<const uint8_t*>(read.bytes.data()), read.bytes.size());
  std::string refusal;
  const SoundHandle handle =
      file_bytes.empty()
          ? 0
          : backend_.audio().open(std::string(file), {file_bytes.begin(), file_bytes.end()}, &refusal);
  if (handle == 0) return not_played(refusal.empty() ? "the audio device did not take it" : refusal);
  return handle;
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
