// libFuzzer target: a sound file as the game reads it. Any bytes are either
// refused by the check both backends make, or taken: then decoded whole as
// the desktop does a short sound, within its cap, and streamed as it does
// the music, looped a few times round and played once, within a bound.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/decode/ogg_vorbis.hpp"
#include "platform/window/ogg_decode.hpp"
#include "platform/window/sound_stream.hpp"

using namespace fleet;

namespace {

constexpr int kWholeRate = 44100;
constexpr int kStreamRate = 48000;
// The most a stream is read in each way: two seconds, or three times
// round a shorter sound.
constexpr std::size_t kStreamBound = 2 * kStreamRate;
constexpr std::size_t kPiece = kStreamRate / 8;

void check(bool condition) {
  if (!condition) std::abort();
}

std::size_t read_stream(SoundStream& stream, std::size_t bound) {
  std::vector<int16_t> piece(kPiece * std::size_t(stream.channels()));
  std::size_t total = 0;
  while (total < bound) {
    const std::size_t want = std::min(kPiece, bound - total);
    const std::size_t got = stream.read(piece.data(), want);
    check(got <= want);
    total += got;
    if (got < want) break;
  }
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const OggVorbisCheck sound = check_ogg_vorbis(bytes);
  check(sound.info.has_value() == sound.problem.empty());
  if (!sound.info) return 0;
  const OggVorbisInfo& info = *sound.info;
  check(info.channels == 1 || info.channels == 2);
  check(info.rate >= kLowestSoundRate && info.rate <= kHighestSoundRate);
  check(info.frames >= 0);

  const DecodedSound whole = decode_ogg_vorbis(bytes, kWholeRate);
  check(whole.channels == 0 || (whole.channels == info.channels && whole.rate == kWholeRate));
  check(whole.frames() <= frames_in(kLongestWholeSound, kWholeRate));
  check(whole.samples.size() == whole.frames() * std::size_t(whole.channels));

  const auto stream = SoundStream::open(bytes, kStreamRate);
  check(stream != nullptr);
  check(stream->channels() == info.channels);
  const std::size_t round = std::min(stream->frames(), kStreamBound);
  stream->restart(true);
  const std::size_t looped = read_stream(*stream, std::min(kStreamBound, 3 * round + kPiece));
  check(looped > 0 || whole.channels == 0);
  stream->restart(false);
  const std::size_t once = read_stream(*stream, kStreamBound);
  // A sound played once stays over once it is.
  if (once < kStreamBound) {
    int16_t more[2];
    check(stream->read(more, 1) == 0);
  }
  return 0;
}
