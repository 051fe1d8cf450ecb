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

#include "platform/window/ogg_decode.hpp"
#include "platform/window/sound_stream.hpp"

namespace fleet {

namespace {

// A stream keeps this many buffers queued, each an eighth of a second: half
// a second decoded ahead of what is heard, refilled every few hundredths.
constexpr std::size_t kStreamBuffers = 4;
constexpr int kStreamBuffersPerSecond = 8;
constexpr auto kFeedEvery = std::chrono::milliseconds(25);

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
  std::unique_ptr<SoundStream> decoder;  // made when the sound first plays
  std::array<ALuint, kStreamBuffers> buffers{};
  std::vector<int16_t> piece;  // one buffer's worth, on its way to OpenAL
  bool active = false;         // started, and neither stopped nor over
  bool looping = false;
  bool decoder_over = false;  // a sound played once has nothing more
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
    // Leave a core for the game and the window.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    workers = int(std::clamp(cores - 1, 1u, 4u));
  }
  for (int i = 0; i < workers; ++i) workers_.emplace_back(kDecodingStack, [this] { worker_loop(); });
  feeder_ = SizedThread(kDecodingStack, [this] { feeder_loop(); });
}

OpenAlAudio::~OpenAlAudio() {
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

uint32_t OpenAlAudio::open(const std::string& name, std::vector<uint8_t> bytes) {
  const std::size_t hash = std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (auto it = opened_.find(name);
      it != opened_.end() && it->second.size == bytes.size() && it->second.hash == hash)
    return it->second.handle;
  const OggVorbisCheck check = check_ogg_vorbis(bytes);
  if (!check.info) return 0;
  const std::size_t size = bytes.size();
  auto sound = std::make_unique<Sound>();
  sound->name = name;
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
  DecodedSound pcm;
  try {
    pcm = decode_ogg_vorbis(s.bytes, output_rate_);
  } catch (const std::bad_alloc&) {
    // A sound too long for the memory left stays silent; the game goes on.
    std::cerr << "last-fleet: sound " << s.name << " not played: out of memory while decoding it\n";
  }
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
    if (!stream.decoder) {
      stream.decoder = SoundStream::open(s.bytes, output_rate_);
      if (!stream.decoder) return;
      stream.piece.resize(std::size_t(output_rate_ / kStreamBuffersPerSecond) *
                          std::size_t(stream.decoder->channels()));
    }
    if (!stream.buffers[0]) {
      alGenBuffers(ALsizei(kStreamBuffers), stream.buffers.data());
      if (!alIsBuffer(stream.buffers[0])) {
        stream.buffers = {};
        return;
      }
    }
    stream.decoder->restart(looping);
    stream.looping = looping;
    stream.decoder_over = false;
    for (ALuint buffer : stream.buffers)
      if (fill(stream, buffer)) alSourceQueueBuffers(s.source, 1, &buffer);
    alSourcei(s.source, AL_LOOPING, AL_FALSE);  // the loop is the decoder's
    alSourcePlay(s.source);
    stream.active = true;
    stream_started_ = true;
  }
  feed_.notify_one();
}

// Decodes the next piece of the stream into `buffer`; false when a sound
// played once has nothing more.
bool OpenAlAudio::fill(Stream& stream, unsigned buffer) {
  if (stream.decoder_over) return false;
  const auto channels = std::size_t(stream.decoder->channels());
  const std::size_t frames = stream.decoder->read(stream.piece.data(), stream.piece.size() / channels);
  if (frames == 0) {
    stream.decoder_over = true;
    return false;
  }
  alBufferData(buffer, format_of(int(channels)), stream.piece.data(),
               ALsizei(frames * channels * sizeof(int16_t)), output_rate_);
  return true;
}

// Puts the buffers OpenAL has played back in the queue with what comes next;
// a source that ran dry before that carries on, and one played once whose
// buffers are all played is over.
void OpenAlAudio::refill(Sound& s) {
  Stream& stream = *s.stream;
  ALint processed = 0;
  alGetSourcei(s.source, AL_BUFFERS_PROCESSED, &processed);
  for (; processed > 0; --processed) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(s.source, 1, &buffer);
    if (buffer && fill(stream, buffer)) alSourceQueueBuffers(s.source, 1, &buffer);
  }
  ALint queued = 0;
  ALint state = 0;
  alGetSourcei(s.source, AL_BUFFERS_QUEUED, &queued);
  alGetSourcei(s.source, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING) return;
  if (queued > 0)
    alSourcePlay(s.source);
  else
    stream.active = false;
}

void OpenAlAudio::feeder_loop() {
  std::unique_lock lock(stream_mutex_);
  while (!feeder_stopping_) {
    bool streaming = false;
    for (Sound* s : streamed_) {
      if (!s->stream->active) continue;
      refill(*s);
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
