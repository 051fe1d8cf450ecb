// speexdsp's resampler with its state kept between calls, so a sound fed to
// it a piece at a time comes out as if it had been fed whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct SpeexResamplerState_;

namespace fleet {

class Resampler {
 public:
  // valid() is false when speexdsp refuses the rates.
  Resampler(int channels, int from_rate, int to_rate);
  bool valid() const { return state_ != nullptr; }

  // Empties the filter and skips its delay, so the next sample in is the
  // first one out.
  void reset();

  // Input frames held back inside the filter, which silence pushes out.
  std::size_t latency() const;

  struct Step {
    std::size_t taken = 0;    // input frames used
    std::size_t written = 0;  // output frames made
  };
  // Interleaved 16-bit frames in, as many as fit out. A null `in` feeds
  // silence.
  Step process(const int16_t* in, std::size_t in_frames, int16_t* out, std::size_t out_frames);

 private:
  struct Free {
    void operator()(SpeexResamplerState_* state) const;
  };
  std::unique_ptr<SpeexResamplerState_, Free> state_;
  std::size_t channels_ = 0;
  int from_rate_ = 0;
  int to_rate_ = 0;
};

}  // namespace fleet
