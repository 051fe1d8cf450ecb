// Sound output through OpenAL Soft. Opening a sound only checks its headers
// and hands out a handle. A short sound is decoded whole (libvorbisfile) and
// resampled (speexdsp) for a small pool of workers, so the forty sounds
// opened at start-up do not hold up the first screen, and is then held once,
// in its OpenAL buffer; playing it waits for that sound alone. The music,
// and any sound longer than kLongestWholeSoundByHeader, is streamed instead:
// it keeps its file's bytes and a feeder thread queues a few buffers a
// little ahead of playback, so a sound of any length costs the same memory.
// Every check and decode runs in a decoder child (sound_apart.hpp): one
// that fails refuses its sound, or stops its stream, with the reason on
// standard error. Opening the same file (same name, same bytes) again gives its
// handle again.
#pragma once

#include <AL/alc.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backend.hpp"
#include "platform/decode/ogg_vorbis.hpp"
#include "platform/window/sized_thread.hpp"

namespace fleet {

// Music (the game's m_*.ogg files) and long sounds are streamed.
bool plays_streamed(const std::string& name, const OggVorbisInfo& info);

class OpenAlAudio : public AudioDevice {
 public:
  // `device_name` null opens the default device. Without a usable device the
  // object says so once on standard error and every call does nothing.
  explicit OpenAlAudio(const char* device_name = nullptr, int workers = 0);
  ~OpenAlAudio() override;
  OpenAlAudio(const OpenAlAudio&) = delete;
  OpenAlAudio& operator=(const OpenAlAudio&) = delete;

  uint32_t open(const std::string& name, std::vector<uint8_t> bytes, std::string* refusal = nullptr) override;
  void play(uint32_t handle) override;
  void loop(uint32_t handle) override;
  void stop(uint32_t handle) override;
  void set_volume(uint32_t handle, float gain) override;

  // Silences every sound at once and stops the feeder, from any thread: the
  // window is gone, and a program still finishing a save must not play on
  // without it. Nothing sounds again until the program ends.
  void silence();

  bool has_device() const { return device_ != nullptr; }
  int output_rate() const { return output_rate_; }

  // What a source is doing, for tests.
  struct SourceState {
    bool decoded = false;  // a streamed sound is ready from the start
    bool streamed = false;
    bool playing = false;
    bool looping = false;
    float gain = 0.0f;
    std::size_t frames = 0;  // the sound's length at the output rate
    int channels = 0;
    int rate = 0;
  };
  SourceState state(uint32_t handle);
  // Blocks until every sound opened so far is decoded (for benchmarks).
  void wait_until_decoded();

 private:
  struct Sound;
  struct Stream;
  Sound* find(uint32_t handle);
  void ensure_decoded(Sound& s);
  void decode(Sound& s);
  void worker_loop();
  void start(uint32_t handle, bool looping);
  void start_stream(Sound& s, bool looping);
  void start_decoder(Sound& s, std::unique_lock<std::mutex>& lock);
  void refuse_stream(Sound& s, std::string why);
  void refill(Sound& s);
  void feeder_loop();

  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  int output_rate_ = 0;

  std::vector<std::unique_ptr<Sound>> sounds_;  // handle - 1; touched by the game thread only
  // A restart opens the same forty files again: they keep their handles
  // rather than being decoded and held a second time.
  struct Opened {
    std::size_t size = 0;
    std::size_t hash = 0;
    uint32_t handle = 0;
  };
  std::map<std::string, Opened> opened_;

  std::mutex mutex_;  // guards the queue, decoding_, every Sound::state and stopping_
  std::condition_variable work_;
  std::condition_variable decoded_;
  std::deque<Sound*> queue_;
  int decoding_ = 0;  // sounds the workers are decoding
  bool stopping_ = false;
  std::vector<SizedThread> workers_;
  std::atomic<bool> cancel_decodes_{false};  // the device is closing

  // Every Stream, the list of streamed sounds and the two flags are guarded
  // by stream_mutex_; the feeder sleeps on feed_ between refills while a
  // stream plays, and until one starts otherwise.
  std::mutex stream_mutex_;
  std::condition_variable feed_;
  std::vector<Sound*> streamed_;
  bool stream_started_ = false;
  bool feeder_stopping_ = false;
  SizedThread feeder_;
};

}  // namespace fleet
