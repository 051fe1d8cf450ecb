// The desktop's sound decodes in a decoder child (decoder_process.hpp): a
// short sound decoded whole at the output rate, and the music decoded
// ahead of playback into the child's socket, a piece at a time, through
// the same decoder and resampler as in the game's own process, so what is
// heard is the same sample for sample.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/decode/decoder_process.hpp"
#include "platform/decode/ogg_vorbis.hpp"

namespace fleet {

// As decode_ogg_vorbis at `output_rate`, at most kLongestWholeSound, for a
// sound the check found `channels` in. An empty sound (channels 0) and a
// `failure` when the child fails or answers what was not asked.
DecodedSound decode_ogg_vorbis_apart(std::span<const uint8_t> bytes, int output_rate, int channels,
                                     std::string* failure, const std::atomic<bool>* cancel = nullptr);

// The music's decoder, in a child of its own while it plays.
class StreamApart {
 public:
  // Frames in each piece the child sends: an eighth of a second.
  static std::size_t piece_frames(int output_rate) { return std::size_t(output_rate / 8); }

  // Null when no child could be started (`failure` says why).
  static std::unique_ptr<StreamApart> start(std::span<const uint8_t> bytes, int output_rate, bool looping,
                                            std::string* failure);

  enum class Next { Piece, Waiting, Ended, Failed };
  // The next piece (interleaved, channels() a frame) when it has come,
  // without blocking. Failed when the child died or sent what was not
  // asked; failure() says how.
  Next next(std::vector<int16_t>& piece);
  // 0 until the child has said what the sound is; 0 after that when the
  // sound cannot be streamed at all.
  int channels() const { return channels_; }
  bool described() const { return described_; }
  // The child's processor seconds, to see one that spins without output.
  double processor() const { return stream_->processor(); }
  const std::string& failure() const { return stream_->failure(); }
  void fail(const std::string& why) { stream_->fail(why); }
  pid_t pid() const { return stream_->pid(); }

 private:
  explicit StreamApart(std::unique_ptr<DecoderStream> stream, int output_rate)
      : stream_(std::move(stream)), output_rate_(output_rate) {}
  std::unique_ptr<DecoderStream> stream_;
  int output_rate_ = 0;
  int channels_ = 0;
  bool described_ = false;
  std::vector<uint8_t> message_;
};

}  // namespace fleet
