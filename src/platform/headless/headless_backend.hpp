// The test backend: a virtual clock (waits take no real time), keys from a
// script, sounds recorded as a log, error boxes answered from the script.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.hpp"

namespace fleet {

// One token of a key script: a key, a typed text, a pause of virtual time,
// or the answer to the next error box.
struct ScriptToken {
  enum class Kind { Key, Wait, BoxYes, BoxNo, Text };
  Kind kind = Kind::Key;
  // For Key: the key as poll_key returns it. For Text: the characters, each
  // fed as one key; a long text stays one string, not one token per key.
  std::string key;
  double seconds = 0.0;  // for Wait
};

// Parses `up down left right enter space esc backspace tab`, "typed text"
// (one Text token, none when empty), wait:SECONDS, box:yes, box:no,
// separated by white space. Throws std::invalid_argument naming a bad token.
std::vector<ScriptToken> parse_key_script(std::string_view text);

// Thrown when the script is used up and the game has asked for a key twice
// more with none waiting: the run is over.
struct ScriptFinished {};

struct SoundEvent {
  std::string operation;  // open, play, loop, stop, volume
  std::string name;       // the game's file name, e.g. "data\m_space.ogg"
  float gain = 0.0f;      // for volume
};

class HeadlessAudio : public AudioDevice {
 public:
  uint32_t open(const std::string& name, std::vector<uint8_t> bytes, std::string* refusal = nullptr) override;
  void play(uint32_t handle) override;
  void loop(uint32_t handle) override;
  void stop(uint32_t handle) override;
  void set_volume(uint32_t handle, float gain) override;

  const std::vector<SoundEvent>& log() const { return log_; }
  void clear_log() { log_.clear(); }
  std::string name_of(uint32_t handle) const;

 private:
  std::vector<std::string> names_;  // handle - 1 -> file name
  // handle - 1 -> the bytes it was last taken with
  struct Taken {
    std::size_t size = 0;
    std::size_t hash = 0;
    bool operator==(const Taken&) const = default;
  };
  std::vector<Taken> taken_;
  std::vector<SoundEvent> log_;
};

struct ErrorBoxShown {
  int code = 0;
  std::string title;
  std::string text;
  bool answer = true;
};

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(double clock_seconds = 0.0);

  void set_script(std::vector<ScriptToken> tokens);
  void append_script(std::vector<ScriptToken> tokens);
  bool script_used_up() const;
  // How many asks with no key after the script is used up end the run
  // (ScriptFinished). A negative value never ends it: polls then return "".
  void set_stop_after_idle_asks(int asks) { stop_after_idle_asks_ = asks; }

  double clock() const { return clock_; }
  void set_clock(double seconds) { clock_ = seconds; }

  const std::vector<ErrorBoxShown>& error_boxes() const { return boxes_; }
  HeadlessAudio& sounds() { return audio_; }
  bool full_screen_requested() const { return full_screen_; }
  int idles() const { return idles_; }

  double seconds_since_midnight() override;
  bool present(const Page& page) override;
  void key_wanted(KeyQueue& keys) override;
  void idle(KeyQueue& keys) override;
  void wait(double seconds, KeyQueue& keys) override;
  bool ask_continue(int code, const std::string& title, const std::string& text) override;
  AudioDevice& audio() override { return audio_; }
  void request_full_screen() override { full_screen_ = true; }

 private:
  double clock_ = 0.0;
  std::deque<ScriptToken> script_;
  size_t typed_ = 0;  // characters of the first Text token already fed
  int stop_after_idle_asks_ = 2;
  int idle_asks_ = 0;
  int idles_ = 0;
  bool full_screen_ = false;
  std::vector<ErrorBoxShown> boxes_;
  HeadlessAudio audio_;
};

}  // namespace fleet
