#include "platform/window/audio_openal.hpp"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <new>
#include <string_view>
#include <thread>

#include "platform/decode/decoded_apart.hpp"
#include "platform/window/ogg_decode.hpp"
#include "platform/window/sound_apart.hpp"

namespace fleet {

namespace {

// A stream keeps this many buffers queued, each an eighth of a second
// (StreamApart::piece_frames): half a second decoded ahead of what is
// heard, refilled every few hundredths, and more waiting in its child's
// socket.
constexpr std::size_t kStreamBuffers = 4;
constexpr auto kFeedEvery = std::chrono::milliseconds(25);
// A child decodes an eighth of a second in a few milliseconds at most (the
// costliest sound the checks take): one whose music has kept its source
// waiting this long in all once it started, or that spends this much
// processor on one piece, cannot keep up. The wait is the source's, not
// the clock's: a sound device that stops taking samples holds no stream
// against its decoder.
constexpr auto kStreamLag = std::chrono::milliseconds(1000);
constexpr double kStreamPieceProcessor = 1.0;

// OpenAL Soft fills in the mixing state of 256 voices when the context is
// made, each with room for the effect sends a source may have: the game
// uses no effects, and without sends the voices take 0.8 MB less.
// The game's sounds are all made at 22050 samples a second, so mixing at
// that rate plays each sample as it stands, and a sound held whole takes
// half the memory it would at 44100; the sound server brings the mix to the
// card's rate. The device may give another rate: sounds then follow it.
constexpr ALCint kMixingRate = 22050;
constexpr ALCint kContextAttributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, ALC_FREQUENCY, kMixingRate, 0};

// The stack of each thread that decodes: libvorbis sorts a codebook's
// entries on it, 12 bytes each, so the largest codebook the header check
// lets through takes 384 KiB of it. The stack is only ever touched that
// deep, so the size costs address space, not memory.
constexpr std::size_t kDecodingStack = 8u << 20;

ALenum format_of(int channels) { return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }

}  // namespace

bool plays_streamed(const std::string& name, const OggVorbisInfo& info) {
  const std::size_t slash = name.find_last_of("\\/");
  const std::string_view base = std::string_view(name).substr(slash == std::string::npos ? 0 : slash + 1);
  return base.starts_with("m_") || info.seconds() > kLongestWholeSoundByHeader;
}

struct OpenAlAudio::Stream {
  std::unique_ptr<StreamApart> decoder;  // the child decoding it, while it plays
  std::array<ALuint, kStreamBuffers> buffers{};
  std::vector<ALuint> unqueued;  // buffers not in the source's queue
  std::vector<int16_t> piece;    // one buffer's worth, on its way to OpenAL
  bool active = false;           // started, and neither stopped nor over
  bool looping = false;
  bool decoder_over = false;  // a sound played once has nothing more
  bool refused = false;       // its decoder failed: it stays silent
  uint64_t start = 0;         // counts the starts and stops, for a child started meanwhile
  bool waiting = false;       // for its decoder: the source is not playing
  std::chrono::steady_clock::time_point waiting_since;
  std::chrono::steady_clock::duration waited{};  // in all since the start, before waiting_since
  double processor_at_piece = 0.0;               // the child's, when the last piece came
};

struct OpenAlAudio::Sound {
  enum class State { Queued, Decoding, Ready };
  std::string name;
  std::vector<uint8_t> bytes;  // freed once decoded; a streamed sound's for good
  State state = State::Queued;
  ALuint source = 0;
  ALuint buffer = 0;  // 0 when the sound decoded to nothing
  bool attached = false;
  std::size_t frames = 0;
  int channels = 0;
  int rate = 0;
  std::unique_ptr<Stream> stream;  // streamed sounds only
  int checked_channels = 0;        // what the check found, which the decode must give
};

OpenAlAudio::OpenAlAudio(const char* device_name, int workers) {
  device_ = alcOpenDevice(device_name);
  if (device_) {
    context_ = alcCreateContext(device_, kContextAttributes);
    if (!context_ || !alcMakeContextCurrent(context_)) {
      if (context_) alcDestroyContext(context_);
      context_ = nullptr;
      alcCloseDevice(device_);
      device_ = nullptr;
    }
  }
  if (!device_) {
    std::cerr << "last-fleet: no audio device could be opened; playing without sound\n";
    return;
  }
  ALCint rate = 0;
  alcGetIntegerv(device_, ALC_FREQUENCY, 1, &rate);
  output_rate_ = rate > 0 ? rate : 44100;

  if (workers <= 0) {
    // Leave a core for the game and the window. Each worker decodes in a
    // decoder child of its own, and a child's start competes with the
    // first screen for the processor: two keep start-up's sounds ahead of
    // their first play.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    workers = int(std::clamp(cores - 1, 1u, 2u));
  }
  for (int i = 0; i < workers; ++i) workers_.emplace_back(kDecodingStack, [this] { worker_loop(); });
  feeder_ = SizedThread(kDecodingStack, [this] { feeder_loop(); });
}

OpenAlAudio::~OpenAlAudio() {
  cancel_decodes_ = true;  // a worker waiting on a child stops waiting
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  work_.notify_all();
  for (auto& t : workers_) t.join();
  {
    std::lock_guard lock(stream_mutex_);
    feeder_stopping_ = true;
  }
  feed_.notify_all();
  if (feeder_.joinable()) feeder_.join();
  if (!device_) return;
  for (auto& s : sounds_) {
    if (s->source) {
      alSourceStop(s->source);
      alSourcei(s->source, AL_BUFFER, 0);
      alDeleteSources(1, &s->source);
    }
    if (s->buffer) alDeleteBuffers(1, &s->buffer);
    if (s->stream && s->stream->buffers[0])
      alDeleteBuffers(ALsizei(kStreamBuffers), s->stream->buffers.data());
  }
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
}

uint32_t OpenAlAudio::open(const std::string& name, std::vector<uint8_t> bytes, std::string* refusal) {
  const std::size_t hash = std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (auto it = opened_.find(name);
      it != opened_.end() && it->second.size == bytes.size() && it->second.hash == hash)
    return it->second.handle;
  const OggVorbisCheck check = check_ogg_vorbis_apart(bytes);
  if (!check.info) {
    if (refusal) *refusal = check.problem;
    return 0;
  }
  const std::size_t size = bytes.size();
  auto sound = std::make_unique<Sound>();
  sound->name = name;
  sound->checked_channels = check.info->channels;
  Sound* s = sound.get();
  const bool streamed = plays_streamed(name, *check.info);
  if (device_) {
    alGenSources(1, &s->source);
    // The error state is shared with the decoding workers, so ask the object.
    if (!alIsSource(s->source)) s->source = 0;
    s->bytes = std::move(bytes);
  }
  if (!device_) {
    s->state = Sound::State::Ready;  // nothing will ever play
  } else if (streamed) {
    s->state = Sound::State::Ready;
    s->frames = frames_at_rate(check.info->frames, check.info->rate, output_rate_);
    s->channels = check.info->channels;
    s->rate = output_rate_;
    s->stream = std::make_unique<Stream>();
    std::lock_guard lock(stream_mutex_);
    streamed_.push_back(s);
  }
  sounds_.push_back(std::move(sound));
  if (device_ && !streamed) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(s);
    }
    work_.notify_one();
  }
  const auto handle = uint32_t(sounds_.size());
  opened_[name] = {size, hash, handle};
  return handle;
}

OpenAlAudio::Sound* OpenAlAudio::find(uint32_t handle) {
  if (handle == 0 || handle > sounds_.size() || !device_) return nullptr;
  return sounds_[handle - 1].get();
}

void OpenAlAudio::worker_loop() {
  for (;;) {
    Sound* s = nullptr;
    {
      std::unique_lock lock(mutex_);
      work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      s = queue_.front();
      queue_.pop_front();
      if (s->state != Sound::State::Queued) continue;  // a play took it over
      s->state = Sound::State::Decoding;
      ++decoding_;
    }
    decode(*s);
    bool all_done = false;
    {
      std::lock_guard lock(mutex_);
      all_done = --decoding_ == 0 && queue_.empty();
    }
    // Decoding a sound leaves the worker's arena with free memory the size
    // of the decoded sound and of libvorbis's tables, which the allocator
    // would keep for the workers' next sounds: there are none once start-up
    // has opened every sound. Handing it back makes the sounds cost what
    // OpenAL holds of them, and little more.
    // The children that decoded them end by themselves once idle: the
    // queue runs dry between the sounds start-up opens one by one, and
    // ending them here would start a new child for nearly every sound.
    if (all_done) malloc_trim(0);
  }
}

void OpenAlAudio::ensure_decoded(Sound& s) {
  std::unique_lock lock(mutex_);
  if (s.state == Sound::State::Queued) {
    // Not started yet: decode it here rather than wait behind the others.
    s.state = Sound::State::Decoding;
    lock.unlock();
    decode(s);
    return;
  }
  decoded_.wait(lock, [&] { return s.state == Sound::State::Ready; });
}

void OpenAlAudio::decode(Sound& s) {
  // A sound whose decoder fails, or too long for the memory left, stays
  // silent; the game goes on.
  std::string failure;
  DecodedSound pcm =
      decode_ogg_vorbis_apart(s.bytes, output_rate_, s.checked_channels, &failure, &cancel_decodes_);
  if (!failure.empty() && !cancel_decodes_)
    std::cerr << "last-fleet: sound " << s.name << " not played: " << failure << "\n";
  ALuint buffer = 0;
  // OpenAL sizes buffers in an int.
  if (pcm.channels > 0 && !pcm.samples.empty() &&
      pcm.samples.size() <= std::size_t(INT32_MAX) / sizeof(int16_t)) {
    alGenBuffers(1, &buffer);
    if (alIsBuffer(buffer)) {
      alBufferData(buffer, format_of(pcm.channels), pcm.samples.data(),
                   ALsizei(pcm.samples.size() * sizeof(int16_t)), pcm.rate);
      ALint size = 0;
      alGetBufferi(buffer, AL_SIZE, &size);
      if (size <= 0) {
        alDeleteBuffers(1, &buffer);
        buffer = 0;
      }
    } else {
      buffer = 0;
    }
  }
  {
    std::lock_guard lock(mutex_);
    s.buffer = buffer;
    if (buffer) {
      s.frames = pcm.frames();
      s.channels = pcm.channels;
      s.rate = pcm.rate;
    }
    // OpenAL holds the sound now; neither the file nor our copy is kept.
    s.bytes = {};
    s.state = Sound::State::Ready;
  }
  decoded_.notify_all();
}

void OpenAlAudio::start(uint32_t handle, bool looping) {
  Sound* s = find(handle);
  if (!s || !s->source) return;
  if (s->stream) return start_stream(*s, looping);
  ensure_decoded(*s);
  if (!s->buffer) return;
  if (!s->attached) {
    alSourceStop(s->source);
    alSourcei(s->source, AL_BUFFER, ALint(s->buffer));
    s->attached = true;
  }
  alSourceStop(s->source);
  alSourcei(s->source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
  alSourceRewind(s->source);
  alSourcePlay(s->source);
}

// ---- streamed sounds ----

void OpenAlAudio::start_stream(Sound& s, bool looping) {
  {
    std::lock_guard lock(stream_mutex_);
    Stream& stream = *s.stream;
    // Stopping a source marks every queued buffer processed; taking them all
    // off leaves it empty for the new start.
    alSourceStop(s.source);
    alSourcei(s.source, AL_BUFFER, 0);
    stream.active = false;
    stream.decoder.reset();  // the child of the last start
    ++stream.start;
    if (stream.refused) return;
    if (!stream.buffers[0]) {
      alGenBuffers(ALsizei(kStreamBuffers), stream.buffers.data());
      if (!alIsBuffer(stream.buffers[0])) {
        stream.buffers = {};
        return;
      }
    }
    stream.unqueued.assign(stream.buffers.begin(), stream.buffers.end());
    stream.looping = looping;
    stream.decoder_over = false;
    stream.waiting = false;
    stream.waited = {};
    stream.active = true;
    stream_started_ = true;
  }
  // The feeder starts its child: the game's thread never waits on one.
  feed_.notify_one();
}

// Starts the child of a stream the game has just started. The lock is let
// go meanwhile, as a child takes a few milliseconds to start and read the
// file; a start or stop in the meantime makes this child of no use.
void OpenAlAudio::start_decoder(Sound& s, std::unique_lock<std::mutex>& lock) {
  Stream& stream = *s.stream;
  const uint64_t start = stream.start;
  const bool looping = stream.looping;
  lock.unlock();
  std::string failure;
  auto decoder = StreamApart::start(s.bytes, output_rate_, looping, &failure);
  lock.lock();
  if (stream.start != start || !stream.active) return;
  if (!decoder) return refuse_stream(s, failure);
  stream.decoder = std::move(decoder);
  stream.processor_at_piece = stream.decoder->processor();
  // The child's own start is not the music's wait.
  stream.waiting = false;
  stream.waited = {};
}

// A stream whose decoder failed is stopped, named, and not started again:
// the rest of the game plays on. `why` is a copy, as it may be the failure
// the decoder holds.
void OpenAlAudio::refuse_stream(Sound& s, std::string why) {
  Stream& stream = *s.stream;
  alSourceStop(s.source);
  alSourcei(s.source, AL_BUFFER, 0);
  stream.decoder.reset();
  stream.active = false;
  stream.refused = true;
  if (!cancel_decodes_) std::cerr << "last-fleet: sound " << s.name << " stopped: " << why << "\n";
}

// Queues what the child has decoded in the buffers OpenAL has played; a
// source that ran dry before that carries on once every buffer is full
// again, and one played once whose buffers are all played is over. A child
// that dies, or that leaves the source dry for longer than the stream
// allows, stops the stream.
void OpenAlAudio::refill(Sound& s) {
  Stream& stream = *s.stream;
  ALint processed = 0;
  alGetSourcei(s.source, AL_BUFFERS_PROCESSED, &processed);
  for (; processed > 0; --processed) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(s.source, 1, &buffer);
    if (buffer) stream.unqueued.push_back(buffer);
  }
  const auto now = std::chrono::steady_clock::now();
  while (!stream.unqueued.empty() && !stream.decoder_over && stream.decoder) {
    const StreamApart::Next next = stream.decoder->next(stream.piece);
    if (next == StreamApart::Next::Waiting) break;
    if (next == StreamApart::Next::Failed) return refuse_stream(s, stream.decoder->failure());
    if (next == StreamApart::Next::Ended) {
      stream.decoder_over = true;
      break;
    }
    const ALuint buffer = stream.unqueued.back();
    stream.unqueued.pop_back();
    alBufferData(buffer, format_of(stream.decoder->channels()), stream.piece.data(),
                 ALsizei(stream.piece.size() * sizeof(int16_t)), output_rate_);
    alSourceQueueBuffers(s.source, 1, &buffer);
    stream.processor_at_piece = stream.decoder->processor();
  }
  if (!stream.decoder_over && stream.decoder &&
      stream.decoder->processor() - stream.processor_at_piece > kStreamPieceProcessor)
    return refuse_stream(s, "its decoder took more than 1 s of processor on an eighth of a second");
  ALint state = 0;
  alGetSourcei(s.source, AL_SOURCE_STATE, &state);
  if (state != AL_PLAYING) {
    const std::size_t queued = kStreamBuffers - stream.unqueued.size();
    if (queued == kStreamBuffers || (stream.decoder_over && queued > 0)) {
      alSourcePlay(s.source);
      state = AL_PLAYING;
    } else if (stream.decoder_over) {
      stream.active = false;
      return;
    }
  }
  const bool waiting = state != AL_PLAYING;
  if (waiting && !stream.waiting) stream.waiting_since = now;
  if (!waiting && stream.waiting) stream.waited += now - stream.waiting_since;
  stream.waiting = waiting;
  if (waiting && stream.waited + (now - stream.waiting_since) > kStreamLag)
    refuse_stream(s, "its decoder fell behind the music");
}

void OpenAlAudio::feeder_loop() {
  std::unique_lock lock(stream_mutex_);
  while (!feeder_stopping_) {
    bool streaming = false;
    // By index: starting a child lets the lock go, and a sound opened
    // meanwhile may grow the list.
    for (std::size_t i = 0; i < streamed_.size(); ++i) {
      Sound* s = streamed_[i];
      if (!s->stream->active) continue;
      if (!s->stream->decoder && !s->stream->decoder_over) start_decoder(*s, lock);
      if (s->stream->active) refill(*s);
      if (!s->stream->active) s->stream->decoder.reset();  // over: its child ends
      streaming = streaming || s->stream->active;
    }
    // Asleep until a stream starts when none plays.
    if (streaming)
      feed_.wait_for(lock, kFeedEvery, [&] { return feeder_stopping_; });
    else
      feed_.wait(lock, [&] { return feeder_stopping_ || stream_started_; });
    stream_started_ = false;
  }
}

// ---- every sound ----

void OpenAlAudio::play(uint32_t handle) { start(handle, false); }
void OpenAlAudio::loop(uint32_t handle) { start(handle, true); }

void OpenAlAudio::stop(uint32_t handle) {
  Sound* s = find(handle);
  if (!s || !s->source) return;
  if (s->stream) {
    std::lock_guard lock(stream_mutex_);
    s->stream->active = false;
    s->stream->decoder.reset();
    ++s->stream->start;
    alSourceStop(s->source);
    return;
  }
  alSourceStop(s->source);
}

void OpenAlAudio::set_volume(uint32_t handle, float gain) {
  Sound* s = find(handle);
  if (!s || !s->source) return;
  // OpenAL refuses a negative gain (or NaN); silence is what such a gain means.
  if (!(gain >= 0.0f)) gain = 0.0f;
  alSourcef(s->source, AL_GAIN, gain);
}

OpenAlAudio::SourceState OpenAlAudio::state(uint32_t handle) {
  SourceState st;
  Sound* s = find(handle);
  if (!s) return st;
  {
    std::lock_guard lock(mutex_);
    st.decoded = s->state == Sound::State::Ready;
    st.frames = s->frames;
    st.channels = s->channels;
    st.rate = s->rate;
  }
  if (!s->source) return st;
  ALint value = 0;
  alGetSourcei(s->source, AL_SOURCE_STATE, &value);
  st.playing = value == AL_PLAYING;
  if (s->stream) {
    // The source never loops a stream; its decoder does.
    std::lock_guard lock(stream_mutex_);
    st.streamed = true;
    st.looping = s->stream->looping;
    // Started and not over, though its first pieces may be on their way
    // from its child.
    st.playing = s->stream->active;
  } else {
    alGetSourcei(s->source, AL_LOOPING, &value);
    st.looping = value == AL_TRUE;
  }
  alGetSourcef(s->source, AL_GAIN, &st.gain);
  return st;
}

void OpenAlAudio::wait_until_decoded() {
  for (std::size_t i = 0; i < sounds_.size(); ++i) {
    Sound& s = *sounds_[i];
    std::unique_lock lock(mutex_);
    decoded_.wait(lock, [&] { return s.state == Sound::State::Ready || stopping_; });
  }
}

// The sources belong to the game's thread, which may still be running; the
// listener's gain is the context's own and silences them all in one step.
void OpenAlAudio::silence() {
  if (!device_) return;
  alListenerf(AL_GAIN, 0.0f);
  {
    std::lock_guard lock(stream_mutex_);
    feeder_stopping_ = true;
  }
  feed_.notify_all();
}

}  // namespace fleet
