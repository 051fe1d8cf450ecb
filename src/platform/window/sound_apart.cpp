/*
 * Registers two decoder-child services at load time and reads their replies on the game's side.
 * The whole-sound service sends a status, the channels, the rate and the samples;
 * decode_ogg_vorbis_apart checks each field against what was asked before copying the samples. The
 * stream service sends a header of channels and frames, then pieces, then an end;
 * StreamApart::next reads the header from the first message and after that turns each message into
 * a piece, failing on anything outside those bounds.
 */
#include "platform/window/sound_apart.hpp"

#include <new>

#include "platform/window/ogg_decode.hpp"
#include "platform/window/sound_stream.hpp"

namespace fleet {

namespace {

// Status 0 is success; the game rejects any status above this one.
constexpr uint32_t kOutOfMemory = 1;

void serve_whole_sound(int64_t output_rate, std::span<const uint8_t> bytes, ChildReply& reply) {
  ByteWriter out;
  DecodedSound sound;
  uint32_t status = 0;
  try {
    // Running out of memory still answers, with an empty sound and its own status, so the game can
    // tell it apart from a broken file.
    sound = decode_ogg_vorbis(bytes, int(output_rate));
  } catch (const std::bad_alloc&) {
    status = kOutOfMemory;
    sound = {};
  }
  out.u32(status);
  out.i64(sound.channels);
  out.i64(sound.rate);
  out.put(sound.samples.data(), sound.samples.size() * sizeof(int16_t));
  reply.send(out.bytes);
}

// The rate in the low half of the argument, looping above it.
constexpr int64_t kLoopingBit = int64_t{1} << 32;

void serve_stream(int64_t arg, std::span<const uint8_t> bytes, ChildReply& reply) {
  // For 44100 looping the argument is 44100 | 1<<32, and the mask gives back 44100.
  const int output_rate = int(arg & 0xFFFFFFFF);
  const auto stream = SoundStream::open(bytes, output_rate);
  ByteWriter header;
  header.i64(stream ? stream->channels() : 0);
  header.i64(stream ? stream->frames() : 0);
  // The header goes out even when the file would not open (channels 0), so the game learns the
  // sound ends.
  if (!reply.send(header.bytes) || !stream) return;
  stream->restart((arg & kLoopingBit) != 0);
  const auto channels = std::size_t(stream->channels());
  std::vector<int16_t> piece(StreamApart::piece_frames(output_rate) * channels);
  // Blocks while the socket is full: the game reads it as it plays.
  for (;;) {
    const std::size_t frames = stream->read(piece.data(), piece.size() / channels);
    if (frames == 0) break;
    // A failed send means the game stopped reading; the stream is left without an end.
    if (!reply.send(
            std::span(reinterpret_cast<const uint8_t*>(piece.data()), frames * channels * sizeof(int16_t))))
      return;
  }
  reply.end();
}

// Priority 101 runs it before constructors that have no priority, so both services are registered
// before main.
__attribute__((constructor(101))) void register_services() {
  register_decoder_service(uint32_t(DecodeKind::SoundWhole), serve_whole_sound);
  register_decoder_service(uint32_t(DecodeKind::SoundStream), serve_stream);
}

}  // namespace

DecodedSound decode_ogg_vorbis_apart(std::span<const uint8_t> bytes, int output_rate, int channels,
                                     std::string* failure, const std::atomic<bool>* cancel) {
  DecoderAnswer answer = ask_decoder(DecodeKind::SoundWhole, output_rate, bytes, kWholeDecodeLimits, cancel);
  // No reply: the child failed, and its reason is passed on.
  if (!answer.reply) {
    *failure = answer.failure;
    return {};
  }
  ByteReader in(*answer.reply);
  const uint32_t status = in.u32();
  const int64_t got_channels = in.i64(), rate = in.i64();
  DecodedSound sound;
  // At most what the cap lets a whole sound keep, in the channels checked.
  const std::size_t samples = in.left() / sizeof(int16_t);
  // An empty answer skips the field checks, since the child sends channels 0 on failure.
  const bool empty = got_channels == 0 && samples == 0;
  // Each rejection reports kUnaskedAnswer: a stray status, out of memory with samples, or samples
  // that do not match the channels or rate asked or exceed the whole-sound cap.
  if (!in.ok() || status > kOutOfMemory || (status == kOutOfMemory && !empty) ||
      (!empty && (got_channels != channels || rate != output_rate || samples % std::size_t(channels) != 0 ||
                  samples / std::size_t(channels) > frames_in(kLongestWholeSound, output_rate)))) {
    *failure = kUnaskedAnswer;
    return {};
  }
  if (status == kOutOfMemory) {
    *failure = kOutOfMemoryDecoding;
    return {};
  }
  if (empty) return sound;
  sound.samples.resize(samples);
  // The samples must be read out in full, and `in.whole()` must also succeed.
  if (!in.array(sound.samples.data(), samples) || !in.whole()) {
    *failure = kUnaskedAnswer;
    return {};
  }
  sound.channels = channels;
  sound.rate = output_rate;
  return sound;
}

std::unique_ptr<StreamApart> StreamApart::start(std::span<const uint8_t> bytes, int output_rate, bool looping,
                                                std::string* failure) {
  auto stream = DecoderStream::start(uint32_t(DecodeKind::SoundStream),
                                     int64_t(output_rate) | (looping ? kLoopingBit : 0), bytes, failure);
  if (!stream) return nullptr;
  return std::unique_ptr<StreamApart>(new StreamApart(std::move(stream), output_rate));
}

StreamApart::Next StreamApart::next(std::vector<int16_t>& piece) {
  switch (stream_->next(message_)) {
    case DecoderStream::Next::Waiting: return Next::Waiting;
    case DecoderStream::Next::Ended: return Next::Ended;
    case DecoderStream::Next::Failed: return Next::Failed;
    case DecoderStream::Next::Message: break;
  }
  if (!described_) {
    ByteReader in(message_);
    const int64_t channels = in.i64();
    in.i64();  // the length, which the device took from the check
    // Zero to two channels, since the decoder mixes more than two down to one.
    if (!in.whole() || channels < 0 || channels > 2) {
      fail(kUnaskedAnswer);
      return Next::Failed;
    }
    described_ = true;
    channels_ = int(channels);
    // Channels 0 means the child could not stream the sound; otherwise the call recurses to return
    // a piece that may already be waiting.
    return channels_ == 0 ? Next::Ended : next(piece);
  }
  // Whole frames, no more than a piece.
  const std::size_t frame_bytes = std::size_t(channels_) * sizeof(int16_t);
  // For stereo at 48000, frames are 4 bytes and a piece holds at most 6000 of them, so a message
  // must be a multiple of 4 and no longer than 24000 bytes.
  if (channels_ == 0 || message_.size() % frame_bytes != 0 ||
      message_.size() / frame_bytes > piece_frames(output_rate_)) {
    fail(kUnaskedAnswer);
    return Next::Failed;
  }
  piece.resize(message_.size() / sizeof(int16_t));
  std::memcpy(piece.data(), message_.data(), message_.size());
  return Next::Piece;
}

}  // namespace fleet
