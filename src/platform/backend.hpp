// What differs between the desktop and a test run: the clock, waiting, keys,
// presentation of the finished page, the audio device and the error box.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/key_queue.hpp"
#include "platform/page.hpp"

namespace fleet {

// Thrown when the program ends (end_program, "No" in the error box, the
// window closed). The trampoline catches it at the top.
struct ProgramEnded {
  int exit_code = 0;
};

// Sound output. Handles are 32-bit, 0 meaning "no sound"; the platform never
// passes handle 0 on.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // Takes a whole Ogg Vorbis file; `name` is the game's file name
  // ("data\m_space.ogg"). Returns 0 when the bytes are not Ogg Vorbis, and
  // then says why in `refusal` (the check's reason; empty when the device
  // has none to give).
  virtual uint32_t open(const std::string& name, std::vector<uint8_t> bytes,
                        std::string* refusal = nullptr) = 0;
  virtual void play(uint32_t handle) = 0;  // once, from the start (restarts a playing sound)
  virtual void loop(uint32_t handle) = 0;  // repeatedly, from the start
  virtual void stop(uint32_t handle) = 0;
  virtual void set_volume(uint32_t handle, float gain) = 0;  // linear 0..1, also while playing
};

// A device that takes every sound and plays none: for the desktop backend's
// tests and benchmarks, which must not depend on a sound card.
struct SilentAudio : AudioDevice {
  uint32_t open(const std::string&, std::vector<uint8_t>, std::string* = nullptr) override { return 0; }
  void play(uint32_t) override {}
  void loop(uint32_t) override {}
  void stop(uint32_t) override {}
  void set_volume(uint32_t, float) override {}
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Seconds since local midnight, exact (the platform quantises it).
  virtual double seconds_since_midnight() = 0;

  // The shown page changed; take a copy to present. Called by the platform
  // before it waits or idles, never from the window thread. Returns false
  // when the page looks exactly like the one presented last (a screen that
  // blanks a field and prints it again draws the same picture).
  virtual bool present(const Page& page) = 0;

  // The game asks for a key (poll_key, input_line). The headless backend
  // feeds its script here; the window backend has its keys queued already.
  virtual void key_wanted(KeyQueue& keys) = 0;

  // The ask found no key: idle until a key arrives or one frame passes.
  virtual void idle(KeyQueue& keys) = 0;

  // The ask found no key and the page has stayed the same over the last
  // asks: nothing on it moves, so idle until a key arrives or `seconds`
  // pass. A backend whose time is not real idles as for one frame.
  virtual void rest(KeyQueue& keys, double seconds) {
    (void)seconds;
    idle(keys);
  }

  // Wait `seconds`, ending early when a key arrives during the wait (the key
  // stays queued; one queued before the wait does not end it).
  virtual void wait(double seconds, KeyQueue& keys) = 0;

  // The modal "Unhandled Error #" box. Returns true for "Yes" (go on).
  virtual bool ask_continue(int code, const std::string& title, const std::string& text) = 0;

  virtual AudioDevice& audio() = 0;

  // Ask for full screen, aspect kept, smoothed scaling.
  virtual void request_full_screen() {}
};

}  // namespace fleet
