#include "platform/window/audio_openal.hpp"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iostream>
#include <new>
#include <string_view>

#include "platform/window/ogg_decode.hpp"

namespace fleet {

struct OpenAlAudio::Sound {
  enum class State { Queued, Decoding, Ready };
  std::string name;
  std::vector<uint8_t> bytes;  // freed once decoded
  State state = State::Queued;
  ALuint source = 0;
  ALuint buffer = 0;  // 0 when the sound decoded to nothing
  bool attached = false;
  std::size_t frames = 0;
  int channels = 0;
  int rate = 0;
};

OpenAlAudio::OpenAlAudio(const char* device_name, int workers) {
  device_ = alcOpenDevice(device_name);
  if (device_) {
    context_ = alcCreateContext(device_, nullptr);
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
  for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { worker_loop(); });
}

OpenAlAudio::~OpenAlAudio() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  work_.notify_all();
  for (auto& t : workers_) t.join();
  if (!device_) return;
  for (auto& s : sounds_) {
    if (s->source) {
      alSourceStop(s->source);
      alDeleteSources(1, &s->source);
    }
    if (s->buffer) alDeleteBuffers(1, &s->buffer);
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
  if (!is_ogg_vorbis(bytes)) return 0;
  const std::size_t size = bytes.size();
  auto sound = std::make_unique<Sound>();
  sound->name = name;
  Sound* s = sound.get();
  if (device_) {
    alGenSources(1, &s->source);
    // The error state is shared with the decoding workers, so ask the object.
    if (!alIsSource(s->source)) s->source = 0;
    s->bytes = std::move(bytes);
  } else {
    s->state = Sound::State::Ready;  // nothing will ever play
  }
  sounds_.push_back(std::move(sound));
  if (device_) {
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
    }
    decode(*s);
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
      alBufferData(buffer, pcm.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.samples.data(),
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
    s.bytes = {};
    s.state = Sound::State::Ready;
  }
  decoded_.notify_all();
}

void OpenAlAudio::start(uint32_t handle, bool looping) {
  Sound* s = find(handle);
  if (!s || !s->source) return;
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

void OpenAlAudio::play(uint32_t handle) { start(handle, false); }
void OpenAlAudio::loop(uint32_t handle) { start(handle, true); }

void OpenAlAudio::stop(uint32_t handle) {
  Sound* s = find(handle);
  if (!s || !s->source) return;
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
  alGetSourcei(s->source, AL_LOOPING, &value);
  st.looping = value == AL_TRUE;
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

}  // namespace fleet
