// A sound decoded a little at a time at the output rate, for the music and
// anything else too long to hold decoded: the file's bytes stay, the
// decoded audio passes through.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/decode/ogg_vorbis.hpp"
#include "platform/window/resampler.hpp"

namespace fleet {

class SoundStream {
 public:
  // Null when the bytes are not a sound check_ogg_vorbis takes. The bytes
  // must outlive the stream.
  static std::unique_ptr<SoundStream> open(std::span<const uint8_t> bytes, int output_rate);

  int channels() const { return reader_->info().channels; }
  int rate() const { return output_rate_; }
  // The sound's length at the output rate, from its headers.
  std::size_t frames() const { return frames_; }

  // Back to the first sample. A looping stream goes from its last sample
  // straight on to its first, through the same resampler, so the seam is
  // as smooth as the rest. A sound of at most kKeptPassSeconds is kept as
  // its first pass decoded it and goes round from memory: going back in
  // the file reads it again from its start, and a short loop behind
  // megabytes of pages that hold no sound would read them all each time.
  void restart(bool looping);
  static constexpr double kKeptPassSeconds = 2.0;
  bool looping() const { return looping_; }

  // Writes up to `frames` frames (interleaved) into `out`. Fewer only when
  // a sound played once has ended, and 0 from then on.
  std::size_t read(int16_t* out, std::size_t frames);

 private:
  SoundStream(std::unique_ptr<OggVorbisReader> reader, int output_rate);
  void decode_more();
  void keep(std::size_t frames);
  std::size_t replay();
  uint64_t length_so_far() const;
  std::size_t let_out_the_tail(int16_t* out, std::size_t frames);

  std::unique_ptr<OggVorbisReader> reader_;
  std::optional<Resampler> resampler_;  // none when the rates agree
  int output_rate_ = 0;
  std::size_t frames_ = 0;
  bool looping_ = false;

  std::vector<int16_t> decoded_;  // one piece of the file at its own rate
  std::size_t piece_at_ = 0;      // frames of it used
  std::size_t piece_end_ = 0;     // frames in it
  bool at_start_ = true;          // nothing decoded since the start
  bool decoder_over_ = false;
  std::size_t pass_frames_ = 0;  // decoded since the last wrap: a loop of nothing ends
  std::vector<int16_t> pass_;    // the first pass as decoded, while it fits
  std::size_t pass_room_ = 0;    // frames it may hold; 0 once it no longer fits
  bool pass_whole_ = false;      // it holds the whole sound: the reader is done with
  std::size_t replay_at_ = 0;    // frames of it given out since the wrap
  uint64_t frames_in_ = 0;       // since the restart, at the file's rate
  uint64_t frames_out_ = 0;      // since the restart, at the output rate
  std::size_t silence_fed_ = 0;  // after the end, to let the filter's tail out
  bool over_ = false;
};

}  // namespace fleet
