#include "platform/window/ogg_decode.hpp"

#include <limits>

#include "platform/window/sound_stream.hpp"

namespace fleet {

std::size_t frames_at_rate(int64_t frames, long from_rate, long to_rate) {
  if (frames <= 0 || from_rate <= 0 || to_rate <= 0) return 0;
  const unsigned __int128 scaled =
      (static_cast<unsigned __int128>(frames) * unsigned(to_rate) + unsigned(from_rate) / 2) /
      unsigned(from_rate);
  return scaled > std::numeric_limits<std::size_t>::max() ? std::numeric_limits<std::size_t>::max()
                                                          : std::size_t(scaled);
}

DecodedSound decode_ogg_vorbis(std::span<const uint8_t> bytes, int output_rate, double max_seconds) {
  if (output_rate <= 0) return decode_ogg_vorbis_native(bytes, max_seconds);
  // Played once through the stream's decoder and resampler: one buffer of
  // the final length is all that is made, besides a piece at a time.
  DecodedSound sound;
  const auto stream = SoundStream::open(bytes, output_rate);
  if (!stream) return sound;
  stream->restart(false);
  sound.samples =
      read_whole([&](int16_t* out, std::size_t frames) { return stream->read(out, frames); },
                 std::size_t(stream->channels()), stream->frames(), frames_in(max_seconds, output_rate));
  if (!sound.samples.empty()) {
    sound.channels = stream->channels();
    sound.rate = output_rate;
  }
  return sound;
}

}  // namespace fleet
