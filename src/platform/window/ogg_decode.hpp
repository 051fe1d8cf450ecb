// Ogg Vorbis sounds at the output rate: the short ones decoded whole, and
// where the line between those and the streamed ones lies.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/decode/ogg_vorbis.hpp"

namespace fleet {

// A sound whose headers say it lasts longer than this is streamed; one
// decoded whole keeps at most kLongestWholeSound of what it holds, however
// short its headers said it was.
constexpr double kLongestWholeSoundByHeader = 10.0;
constexpr double kLongestWholeSound = 12.0;

// Decodes the sound and resamples it to `output_rate` (0 keeps the file's
// rate), at most `max_seconds` of it. The length scales with the rate
// exactly (rounded to the nearest frame) and the resampler's delay is
// removed, so a loop keeps its length and starts on its first sample. More
// than two channels are mixed down to one. A stream that breaks off part-way
// keeps what decoded; one that decodes to nothing gives an empty sound
// (channels 0).
DecodedSound decode_ogg_vorbis(std::span<const uint8_t> bytes, int output_rate,
                               double max_seconds = kLongestWholeSound);

// `frames` at `from_rate` in frames at `to_rate`, rounded to the nearest.
std::size_t frames_at_rate(int64_t frames, long from_rate, long to_rate);

}  // namespace fleet
