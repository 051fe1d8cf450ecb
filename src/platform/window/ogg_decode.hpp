// Whole-file Ogg Vorbis decoding to 16-bit samples at the output rate.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace fleet {

struct DecodedSound {
  int channels = 0;              // 1 or 2
  int rate = 0;                  // samples per second per channel
  std::vector<int16_t> samples;  // interleaved
  std::size_t frames() const { return channels ? samples.size() / std::size_t(channels) : 0; }
};

// True when the bytes start an Ogg Vorbis stream whose headers decode. Reads
// only the headers, so it is cheap enough to call before handing out a handle.
bool is_ogg_vorbis(std::span<const uint8_t> bytes);

// Decodes the whole stream and resamples it to `output_rate` (0 keeps the
// file's rate). More than two channels are mixed down to one. A stream that
// breaks off part-way keeps what decoded; one that decodes to nothing gives
// an empty sound (channels 0).
DecodedSound decode_ogg_vorbis(std::span<const uint8_t> bytes, int output_rate);

// Resamples interleaved 16-bit frames; the length scales with the rate
// exactly (rounded to the nearest frame) and the filter delay is removed, so
// a loop stays the same length and starts on its first sample.
std::vector<int16_t> resample(std::span<const int16_t> samples, int channels, int from_rate, int to_rate);

}  // namespace fleet
