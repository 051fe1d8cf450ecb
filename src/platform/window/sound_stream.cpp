#include "platform/window/sound_stream.hpp"

#include <algorithm>
#include <cstring>

#include "platform/window/ogg_decode.hpp"

namespace fleet {

namespace {

// Frames decoded at a time at the file's rate.
constexpr std::size_t kPieceFrames = 4096;

}  // namespace

std::unique_ptr<SoundStream> SoundStream::open(std::span<const uint8_t> bytes, int output_rate) {
  auto reader = OggVorbisReader::open(bytes);
  if (!reader || output_rate <= 0) return nullptr;
  auto stream = std::unique_ptr<SoundStream>(new SoundStream(std::move(reader), output_rate));
  if (stream->resampler_ && !stream->resampler_->valid()) return nullptr;
  return stream;
}

SoundStream::SoundStream(std::unique_ptr<OggVorbisReader> reader, int output_rate)
    : reader_(std::move(reader)), output_rate_(output_rate) {
  const OggVorbisInfo& info = reader_->info();
  frames_ = frames_at_rate(info.frames, info.rate, output_rate);
  if (info.rate != output_rate) resampler_.emplace(info.channels, int(info.rate), output_rate);
  decoded_.resize(kPieceFrames * std::size_t(info.channels));
  // A sound its headers say is longer is never kept, so the music costs
  // no more memory than before; one that runs on past them stops being kept.
  const std::size_t room = frames_in(kKeptPassSeconds, info.rate);
  if (uint64_t(std::max<int64_t>(0, info.frames)) <= room) pass_room_ = room;
}

void SoundStream::restart(bool looping) {
  looping_ = looping;
  if (pass_whole_) {
    replay_at_ = 0;
    decoder_over_ = false;
  } else if (!at_start_) {
    decoder_over_ = !reader_->rewind();
    pass_.clear();
  }
  at_start_ = true;
  if (resampler_) resampler_->reset();
  piece_at_ = piece_end_ = 0;
  pass_frames_ = 0;
  frames_in_ = frames_out_ = 0;
  silence_fed_ = 0;
  over_ = decoder_over_;
}

void SoundStream::decode_more() {
  piece_at_ = piece_end_ = 0;
  // Twice at most: the end of a looping sound, then its start again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::size_t got = pass_whole_ ? replay() : reader_->read(decoded_.data(), kPieceFrames);
    if (got > 0) {
      if (!pass_whole_) keep(got);
      at_start_ = false;
      piece_end_ = got;
      pass_frames_ += got;
      frames_in_ += got;
      return;
    }
    if (!looping_ || pass_frames_ == 0) break;  // a loop of nothing ends
    if (pass_room_ > 0) pass_whole_ = true;     // the reader is not needed again
    if (pass_whole_)
      replay_at_ = 0;
    else if (!reader_->rewind())
      break;
    pass_frames_ = 0;
  }
  decoder_over_ = true;
}

void SoundStream::keep(std::size_t frames) {
  // A sound played once is never played from memory: it is only ever
  // decoded whole this way.
  if (pass_room_ == 0 || !looping_) return;
  const auto ch = std::size_t(channels());
  if (pass_.size() / ch + frames > pass_room_) {
    pass_room_ = 0;
    std::vector<int16_t>().swap(pass_);
    return;
  }
  pass_.insert(pass_.end(), decoded_.begin(), decoded_.begin() + std::ptrdiff_t(frames * ch));
}

std::size_t SoundStream::replay() {
  const auto ch = std::size_t(channels());
  const std::size_t n = std::min(kPieceFrames, pass_.size() / ch - replay_at_);
  std::memcpy(decoded_.data(), pass_.data() + replay_at_ * ch, n * ch * sizeof(int16_t));
  replay_at_ += n;
  return n;
}

std::size_t SoundStream::read(int16_t* out, std::size_t frames) {
  const auto ch = std::size_t(channels());
  std::size_t done = 0;
  while (done < frames && !over_) {
    if (piece_at_ == piece_end_ && !decoder_over_) decode_more();
    if (piece_at_ == piece_end_) {
      if (!resampler_ || frames_out_ >= length_so_far()) {
        over_ = true;
        break;
      }
      done += let_out_the_tail(out + done * ch, frames - done);
      continue;
    }
    const int16_t* from = decoded_.data() + piece_at_ * ch;
    if (!resampler_) {
      const std::size_t n = std::min(frames - done, piece_end_ - piece_at_);
      std::memcpy(out + done * ch, from, n * ch * sizeof(int16_t));
      piece_at_ += n;
      done += n;
      continue;
    }
    const Resampler::Step step =
        resampler_->process(from, piece_end_ - piece_at_, out + done * ch, frames - done);
    piece_at_ += step.taken;
    done += step.written;
    frames_out_ += step.written;
    if (step.taken == 0 && step.written == 0) break;
  }
  return done;
}

// A sound played once ends at its exact length at the output rate: silence
// pushes the last samples out of the filter, and the rest is cut.
uint64_t SoundStream::length_so_far() const {
  return frames_at_rate(int64_t(frames_in_), reader_->info().rate, output_rate_);
}

std::size_t SoundStream::let_out_the_tail(int16_t* out, std::size_t frames) {
  const std::size_t room = std::size_t(std::min<uint64_t>(frames, length_so_far() - frames_out_));
  const std::size_t latency = resampler_->latency();
  std::size_t written = 0;
  if (silence_fed_ < latency) {
    const Resampler::Step step = resampler_->process(nullptr, latency - silence_fed_, out, room);
    silence_fed_ += step.taken;
    written = step.written;
    if (step.taken == 0 && step.written == 0) silence_fed_ = latency;
  } else {
    // The filter gave less than the exact length: the rest is silence.
    std::memset(out, 0, room * std::size_t(channels()) * sizeof(int16_t));
    written = room;
  }
  frames_out_ += written;
  return written;
}

}  // namespace fleet
