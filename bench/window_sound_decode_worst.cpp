// The costliest sound files under the 8 MiB a data file may hold, as the
// game meets them: the check both programs make when a sound is opened,
// the whole decode of a short sound and the stream of a long one, in time
// and in the most memory a process doing only that holds. The hostile
// ones (huge codebooks, a codebook deeper than a thread's stack, silence
// in 255 channels at 384000 samples a second) are refused by the check;
// the costliest shapes it still takes (eight channels at 96000 samples a
// second, silent and as loud noise from the encoder, and the old floor
// type 0 at its highest order) decode far faster than they play.
#include <benchmark/benchmark.h>

#include <fstream>
#include <optional>

#include "child_resident.hpp"
#include "hostile_sounds.hpp"
#include "platform/window/ogg_decode.hpp"
#include "platform/window/sound_stream.hpp"
#include "vorbis_writer.hpp"

namespace fleet {
namespace {

using testing::CraftedBook;
using testing::CraftedStream;

constexpr int kOutputRate = 48000;

using testing::crafted_silence;

const std::vector<uint8_t>& huge_codebooks() {
  static const auto bytes = [] {
    CraftedStream s;
    s.books.assign(256, CraftedBook{8388607, 1});
    return testing::crafted_ogg_vorbis(s);
  }();
  return bytes;
}

const std::vector<uint8_t>& deep_codebook() {
  static const auto bytes = [] {
    CraftedStream s;
    s.books = {CraftedBook{8388607, 1}};
    return testing::crafted_ogg_vorbis(s);
  }();
  return bytes;
}

const std::vector<uint8_t>& silent_255_channels() {
  static const auto bytes = testing::crafted_ogg_vorbis(crafted_silence(255, 384000, 9.9));
  return bytes;
}

const std::vector<uint8_t>& silent_255_channels_minute() {
  static const auto bytes = testing::crafted_ogg_vorbis(crafted_silence(255, 384000, 60.0));
  return bytes;
}

const std::vector<uint8_t>& silent_at_the_bound() {
  static const auto bytes = testing::crafted_ogg_vorbis(crafted_silence(8, 96000, 9.9));
  return bytes;
}

// Curves of the old floor type 0, of the highest order, in every block, at
// the most samples a second such a stream may have.
const std::vector<uint8_t>& floor0_at_its_bound() {
  static const auto bytes = testing::crafted_ogg_vorbis(testing::crafted_floor0(2, 48000, 9.9));
  return bytes;
}

// Ten seconds of loud noise from the encoder at its highest quality, in
// eight channels at 96000 a second: about as many bits a second as a
// sound can have, as long as a sound decoded whole may be.
const std::vector<uint8_t>& noise_at_the_bound() {
  static const auto bytes = [] {
    uint32_t x = 1;
    return testing::encode_ogg_vorbis(
        8, 96000, 10 * 96000,
        [&](std::size_t, int) {
          x = x * 1103515245u + 12345u;
          return float(int(x >> 8) % 65536 - 32768) / 40000.0f;
        },
        1.0f);
  }();
  return bytes;
}

// What once cost the reader itself: false page starts after a first page,
// after sixteen, and filling a whole data file; two million empty comments;
// sixteen chained links at every bound of a link; a floor of type 0 of the
// highest order over blocks of 64 with far coefficients, and the same over
// blocks of 8192, which is taken.
const std::vector<uint8_t>& false_page_starts() {
  static const auto bytes = testing::false_page_starts(1 << 20, 1);
  return bytes;
}

const std::vector<uint8_t>& false_page_starts_after_16() {
  static const auto bytes = testing::false_page_starts(1 << 20, 16);
  return bytes;
}

const std::vector<uint8_t>& false_page_starts_8_mib() {
  static const auto bytes = testing::false_page_starts(8 << 20, 1);
  return bytes;
}

const std::vector<uint8_t>& comment_bomb() {
  static const auto bytes = [] {
    CraftedStream s;
    s.comments = 2090000;
    return testing::crafted_ogg_vorbis(s);
  }();
  return bytes;
}

const std::vector<uint8_t>& sixteen_links_at_the_bounds() {
  static const auto bytes = testing::crafted_links_at_the_bounds(16);
  return bytes;
}

const std::vector<uint8_t>& far_floor0_short_blocks() {
  static const auto bytes = testing::crafted_ogg_vorbis(testing::crafted_far_floor0());
  return bytes;
}

const std::vector<uint8_t>& far_floor0_long_blocks() {
  static const auto bytes = [] {
    CraftedStream s = testing::crafted_far_floor0();
    s.short_block_bits = s.long_block_bits = 13;
    return testing::crafted_ogg_vorbis(s);
  }();
  return bytes;
}

// A loop of 64 samples behind 310000 pages that hold nothing: each time
// round, a reader that went back to the file's start read them all again.
const std::vector<uint8_t>& short_loop_behind_empty_pages() {
  static const auto bytes = [] {
    CraftedStream s;
    s.seconds = 64.0 / 8000.0;
    testing::PageLayout layout;
    layout.empty_pages = 310000;
    return testing::laid_out_ogg_vorbis(s, layout);
  }();
  return bytes;
}

// The most resident memory of a process that did only `what`.
template <class What>
void report_peak(benchmark::State& state, What what) {
  if (const std::optional<Resident> r = resident_after(what))
    state.counters["peak_mb"] = double(r->peak_kb) / 1024.0;
}

// The check each program makes when it opens the sound.
void BM_Check(benchmark::State& state, const std::vector<uint8_t>& (*bytes)()) {
  const std::vector<uint8_t>& b = bytes();
  bool taken = false;
  for (auto _ : state) taken = check_ogg_vorbis(b).info.has_value();
  state.counters["taken"] = taken;
  state.counters["file_kb"] = double(b.size()) / 1024.0;
  report_peak(state, [&] { benchmark::DoNotOptimize(check_ogg_vorbis(b).info); });
}

// A short sound decoded whole and resampled, as the desktop's workers do.
void BM_DecodeWhole(benchmark::State& state, const std::vector<uint8_t>& (*bytes)()) {
  const std::vector<uint8_t>& b = bytes();
  std::size_t frames = 0;
  for (auto _ : state) frames = decode_ogg_vorbis(b, kOutputRate).frames();
  state.counters["seconds_of_sound"] = double(frames) / kOutputRate;
  report_peak(state, [&] { benchmark::DoNotOptimize(decode_ogg_vorbis(b, kOutputRate).samples.data()); });
}

// Ten seconds of a streamed sound, as the desktop's feeder plays it: the
// time per second of sound is how much of the processor playing it takes.
void BM_StreamTenSeconds(benchmark::State& state, const std::vector<uint8_t>& (*bytes)()) {
  const std::vector<uint8_t>& b = bytes();
  std::vector<int16_t> piece(kOutputRate / 8 * 2);
  bool opened = false;
  for (auto _ : state) {
    const auto stream = SoundStream::open(b, kOutputRate);
    opened = stream != nullptr;
    if (!stream) continue;
    stream->restart(true);
    for (int i = 0; i < 10 * 8; ++i) stream->read(piece.data(), kOutputRate / 8);
  }
  state.counters["taken"] = opened;
}

BENCHMARK_CAPTURE(BM_Check, huge_codebooks, huge_codebooks)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Check, deep_codebook, deep_codebook)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Check, silent_255_channels, silent_255_channels)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Check, silent_255_channels_minute, silent_255_channels_minute)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Check, silent_at_the_bound, silent_at_the_bound)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Check, noise_at_the_bound, noise_at_the_bound)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeWhole, silent_at_the_bound, silent_at_the_bound)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeWhole, noise_at_the_bound, noise_at_the_bound)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeWhole, floor0_at_its_bound, floor0_at_its_bound)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Check, false_page_starts, false_page_starts)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Check, false_page_starts_after_16, false_page_starts_after_16)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Check, false_page_starts_8_mib, false_page_starts_8_mib)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Check, comment_bomb, comment_bomb)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Check, sixteen_links_at_the_bounds, sixteen_links_at_the_bounds)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Check, far_floor0_short_blocks, far_floor0_short_blocks)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Check, short_loop_behind_empty_pages, short_loop_behind_empty_pages)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeWhole, far_floor0_short_blocks, far_floor0_short_blocks)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeWhole, far_floor0_long_blocks, far_floor0_long_blocks)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StreamTenSeconds, short_loop_behind_empty_pages, short_loop_behind_empty_pages)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StreamTenSeconds, silent_255_channels_minute, silent_255_channels_minute)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StreamTenSeconds, noise_at_the_bound, noise_at_the_bound)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace fleet
