// Ogg Vorbis sounds through libvorbisfile, read from the file's bytes in
// memory: the check both backends make before taking a sound, and a decoder
// at the file's own rate that the desktop plays from, whole or a little at a
// time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fleet {

// The sample rates a sound may declare; outside them it is not a sound
// anything could play.
constexpr long kLowestSoundRate = 1;
constexpr long kHighestSoundRate = 384000;

struct OggVorbisInfo {
  int channels = 0;    // as decoded: 1 or 2 (more are mixed down to one)
  long rate = 0;       // samples per second per channel
  int64_t frames = 0;  // the sound's length at `rate`, from its headers
  double seconds() const { return rate > 0 ? double(frames) / double(rate) : 0.0; }
};

struct OggVorbisCheck {
  std::optional<OggVorbisInfo> info;
  std::string problem;  // why there is no info, for the line naming the file
};

// Reads the headers only (and the last page, for the length), so it is
// cheap enough for every sound at start-up. Refuses what is not Ogg Vorbis,
// damaged headers and a rate outside kLowestSoundRate..kHighestSoundRate.
// A file cut short before its first whole page of sound is taken, with a
// length of 0: it plays as silence. In a chained stream only the links that keep
// the first link's channels and rate are the sound; it ends where one
// changes them.
OggVorbisCheck check_ogg_vorbis(std::span<const uint8_t> bytes);
inline bool is_ogg_vorbis(std::span<const uint8_t> bytes) { return check_ogg_vorbis(bytes).info.has_value(); }

// Decodes a sound from its bytes, which must outlive the reader.
class OggVorbisReader {
 public:
  // Null when check_ogg_vorbis refuses the bytes; `problem` then says why.
  static std::unique_ptr<OggVorbisReader> open(std::span<const uint8_t> bytes,
                                               std::string* problem = nullptr);
  ~OggVorbisReader();
  OggVorbisReader(const OggVorbisReader&) = delete;
  OggVorbisReader& operator=(const OggVorbisReader&) = delete;

  const OggVorbisInfo& info() const { return info_; }

  // Decodes up to `frames` frames into `out` (interleaved, info().channels a
  // frame). Fewer only at the end of the sound, 0 once it is over. A file
  // that is damaged part-way ends there; one that decodes to more than its
  // headers say goes on, so a caller bounds what it keeps.
  std::size_t read(int16_t* out, std::size_t frames);

  // Back to the first sample; false when the stream cannot go back, which
  // leaves it ended.
  bool rewind();

 private:
  struct File;
  explicit OggVorbisReader(std::unique_ptr<File> file);
  std::unique_ptr<File> file_;
  OggVorbisInfo info_;
};

struct DecodedSound {
  int channels = 0;              // 1 or 2
  int rate = 0;                  // samples per second per channel
  std::vector<int16_t> samples;  // interleaved
  std::size_t frames() const { return channels ? samples.size() / std::size_t(channels) : 0; }
};

// The whole sound at the file's own rate, at most `max_seconds` of it
// whatever the headers say. Empty (channels 0) when nothing decodes.
DecodedSound decode_ogg_vorbis_native(std::span<const uint8_t> bytes, double max_seconds);

// How many frames `seconds` hold at `rate`, for a cap on what is decoded.
std::size_t frames_in(double seconds, long rate);

// Takes frames from `read` (which fills up to the frames asked and gives
// fewer only at the end) until the end or `cap` frames. Room is made for
// `expected` frames, the length the headers gave, and more only if the
// sound runs on.
std::vector<int16_t> read_whole(const std::function<std::size_t(int16_t*, std::size_t)>& read,
                                std::size_t channels, std::size_t expected, std::size_t cap);

}  // namespace fleet
