#include "platform/window/ogg_decode.hpp"

#include <speex/speex_resampler.h>

#include <climits>
#include <cstdlib>
#include <memory>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace fleet {

namespace {

// stb_vorbis takes an int length; larger inputs are not sound files.
bool fits_int(std::span<const uint8_t> bytes) {
  return !bytes.empty() && bytes.size() <= std::size_t(INT_MAX);
}

}  // namespace

bool is_ogg_vorbis(std::span<const uint8_t> bytes) {
  if (!fits_int(bytes)) return false;
  int error = 0;
  stb_vorbis* v = stb_vorbis_open_memory(bytes.data(), int(bytes.size()), &error, nullptr);
  if (!v) return false;
  stb_vorbis_info info = stb_vorbis_get_info(v);
  stb_vorbis_close(v);
  return info.channels > 0 && info.sample_rate > 0;
}

std::vector<int16_t> resample(std::span<const int16_t> samples, int channels, int from_rate, int to_rate) {
  if (channels <= 0 || from_rate <= 0 || to_rate <= 0) return {};
  const std::size_t in_frames = samples.size() / std::size_t(channels);
  if (from_rate == to_rate || in_frames == 0)
    return std::vector<int16_t>(samples.begin(), samples.begin() + std::ptrdiff_t(in_frames * channels));

  int err = 0;
  std::unique_ptr<SpeexResamplerState, void (*)(SpeexResamplerState*)> st(
      speex_resampler_init(spx_uint32_t(channels), spx_uint32_t(from_rate), spx_uint32_t(to_rate),
                           SPEEX_RESAMPLER_QUALITY_DEFAULT, &err),
      speex_resampler_destroy);
  if (!st || err != RESAMPLER_ERR_SUCCESS) return {};
  speex_resampler_skip_zeros(st.get());

  const std::size_t want_frames =
      std::size_t((uint64_t(in_frames) * uint64_t(to_rate) + uint64_t(from_rate) / 2) / uint64_t(from_rate));
  // Room for the flush as well; trimmed to the exact length at the end.
  const std::size_t latency = std::size_t(speex_resampler_get_input_latency(st.get()));
  std::vector<int16_t> out((want_frames + latency * 2 * std::size_t(to_rate) / std::size_t(from_rate) + 64) *
                           std::size_t(channels));

  std::size_t out_pos = 0;  // frames written
  auto feed = [&](const int16_t* in, std::size_t frames) {
    std::size_t in_pos = 0;
    while (in_pos < frames && out_pos < out.size() / std::size_t(channels)) {
      spx_uint32_t in_len = spx_uint32_t(std::min<std::size_t>(frames - in_pos, 1u << 20));
      spx_uint32_t out_len =
          spx_uint32_t(std::min<std::size_t>(out.size() / std::size_t(channels) - out_pos, 1u << 20));
      speex_resampler_process_interleaved_int(st.get(), in ? in + in_pos * std::size_t(channels) : nullptr,
                                              &in_len, out.data() + out_pos * std::size_t(channels),
                                              &out_len);
      if (in_len == 0 && out_len == 0) break;
      in_pos += in_len;
      out_pos += out_len;
    }
  };
  feed(samples.data(), in_frames);
  // Push the samples still inside the filter out with silence behind them.
  std::vector<int16_t> silence(latency * std::size_t(channels), 0);
  feed(silence.data(), latency);

  out.resize(std::min(out_pos, want_frames) * std::size_t(channels));
  out.resize(want_frames * std::size_t(channels), 0);
  return out;
}

DecodedSound decode_ogg_vorbis(std::span<const uint8_t> bytes, int output_rate) {
  DecodedSound sound;
  if (!fits_int(bytes)) return sound;
  int channels = 0;
  int rate = 0;
  short* raw = nullptr;
  const int frames = stb_vorbis_decode_memory(bytes.data(), int(bytes.size()), &channels, &rate, &raw);
  std::unique_ptr<short, void (*)(void*)> owned(raw, std::free);
  if (frames <= 0 || !raw || channels <= 0 || rate <= 0) return sound;

  std::vector<int16_t> pcm;
  if (channels <= 2) {
    pcm.assign(raw, raw + std::size_t(frames) * std::size_t(channels));
  } else {
    // OpenAL takes mono or stereo only.
    pcm.resize(std::size_t(frames));
    for (std::size_t f = 0; f < std::size_t(frames); ++f) {
      long sum = 0;
      for (int c = 0; c < channels; ++c) sum += raw[f * std::size_t(channels) + std::size_t(c)];
      pcm[f] = int16_t(sum / channels);
    }
    channels = 1;
  }
  owned.reset();

  sound.channels = channels;
  sound.rate = output_rate > 0 ? output_rate : rate;
  sound.samples = output_rate > 0 ? resample(pcm, channels, rate, output_rate) : std::move(pcm);
  if (sound.samples.empty()) sound.channels = 0;
  return sound;
}

}  // namespace fleet
