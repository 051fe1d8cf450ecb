/*
 * Wraps a speexdsp resampler state that lives from one reset to the next and is freed through
 * Free. When the channel count or either rate is not positive, or speexdsp fails to create the
 * state, the state stays null; latency is then 0 and process takes and writes nothing. process
 * hands the library bounded chunks and moves through the interleaved buffers by channels_ samples
 * per frame.
 */
#include "platform/window/resampler.hpp"

#include <speex/speex_resampler.h>

#include <algorithm>

namespace fleet {

void Resampler::Free::operator()(SpeexResamplerState_* state) const { speex_resampler_destroy(state); }

Resampler::Resampler(int channels, int from_rate, int to_rate)
    : channels_(std::size_t(std::max(channels, 0))), from_rate_(from_rate), to_rate_(to_rate) {
  reset();
}

void Resampler::reset() {
  // Made anew: speexdsp's own reset leaves all but the first channel's
  // history in the filter, which a restarted stereo sound would hear.
  state_.reset();
  if (channels_ == 0 || from_rate_ <= 0 || to_rate_ <= 0) return;
  int err = 0;
  state_.reset(speex_resampler_init(spx_uint32_t(channels_), spx_uint32_t(from_rate_), spx_uint32_t(to_rate_),
                                    SPEEX_RESAMPLER_QUALITY_DEFAULT, &err));
  // A state returned together with an error is dropped, so valid() reports false.
  if (err != RESAMPLER_ERR_SUCCESS) state_.reset();
  // Drops the filter's start-up delay so output begins with the first input sample.
  if (state_) speex_resampler_skip_zeros(state_.get());
}

std::size_t Resampler::latency() const {
  return state_ ? std::size_t(speex_resampler_get_input_latency(state_.get())) : 0;
}

Resampler::Step Resampler::process(const int16_t* in, std::size_t in_frames, int16_t* out,
                                   std::size_t out_frames) {
  Step step;
  if (!state_) return step;
  while (step.taken < in_frames && step.written < out_frames) {
    // speexdsp counts in 32 bits.
    spx_uint32_t in_len = spx_uint32_t(std::min<std::size_t>(in_frames - step.taken, 1u << 20));
    spx_uint32_t out_len = spx_uint32_t(std::min<std::size_t>(out_frames - step.written, 1u << 20));
    speex_resampler_process_interleaved_int(state_.get(), in ? in + step.taken * channels_ : nullptr, &in_len,
                                            out + step.written * channels_, &out_len);
    // Neither side moved, so another pass would spin forever.
    if (in_len == 0 && out_len == 0) break;
    step.taken += in_len;
    step.written += out_len;
  }
  return step;
}

}  // namespace fleet
