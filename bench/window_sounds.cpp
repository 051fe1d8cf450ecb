// Opening the game's forty sounds: the handles come back at once while a
// pool of workers decodes; against decoding them one after another; and
// what holding them costs in resident memory, with the shipped files and
// with a music loop an hour and a half long in their place.
// The sounds are the .ogg files of data/ (or of $FLEET_BENCH_SOUNDS);
// missing ones are left out.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "child_resident.hpp"
#include "platform/window/audio_openal.hpp"
#include "platform/window/ogg_decode.hpp"
#include "vorbis_writer.hpp"

namespace fleet {
namespace {

namespace fs = std::filesystem;

struct SoundFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

const std::vector<SoundFile>& sound_files() {
  static const std::vector<SoundFile> files = [] {
    // Measured on OpenAL's silent output: nothing is heard, the work is the same.
    setenv("ALSOFT_DRIVERS", "null", 0);
    const char* dir = std::getenv("FLEET_BENCH_SOUNDS");
    const fs::path folder = dir && *dir ? fs::path(dir) : fs::path(FLEET_DATA_DIR);
    std::vector<SoundFile> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      if (entry.path().extension() != ".ogg") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      out.push_back({"data\\" + entry.path().filename().string(),
                     {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return out;
  }();
  return files;
}

long resident_kb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Ninety minutes of a quiet tone, mono at 22050 Hz like the game's music:
// a file that fits the 8 MiB a data file may hold. Encoding it takes some
// seconds, so it is kept in the build folder between runs.
const std::vector<uint8_t>& long_music() {
  static const std::vector<uint8_t> bytes = [] {
    const fs::path kept = fs::path(FLEET_BINARY_DIR) / "fleet_bench_music_90min_v1.ogg";
    std::ifstream in(kept, std::ios::binary);
    std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!b.empty()) return b;
    constexpr long kRate = 22050;
    b = testing::encode_ogg_vorbis(
        1, kRate, std::size_t(90 * 60 * kRate),
        [](std::size_t f, int) { return 0.25f * std::sin(float(f % kRate) * 6.2831853f * 220.0f / kRate); },
        -0.1f);
    const fs::path part = kept.string() + "." + std::to_string(getpid());
    std::ofstream(part, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    fs::rename(part, kept);
    return b;
  }();
  return bytes;
}

// Every sound opened as the game does at start-up, with the title music
// looping for a second, as on the title screen.
void open_like_the_game(AudioDevice& audio, const std::vector<SoundFile>& files) {
  uint32_t title = 0;
  for (const auto& f : files) {
    const uint32_t h = audio.open(f.name, f.bytes);
    if (f.name == "data\\m_title.ogg") title = h;
  }
  if (auto* openal = dynamic_cast<OpenAlAudio*>(&audio)) openal->wait_until_decoded();
  if (title) audio.loop(title);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  // The music's decoder, and any child start-up has not ended.
  children_kb = children_resident_kb();
}

// Resident memory of a program holding every sound on OpenAL's null output,
// against one holding none (the desktop's silent device, and the desktop
// program on a machine with no sound output at all): with the shipped
// files, and with m_title.ogg replaced by ninety minutes of music. First in
// the file, so that its processes are forked before this one has started
// OpenAL itself.
void BM_SoundMemory(benchmark::State& state) {
  const auto& files = sound_files();
  if (files.empty()) {
    state.SkipWithError("no .ogg files in data/");
    return;
  }
  std::vector<SoundFile> with_long_music = files;
  for (auto& f : with_long_music)
    if (f.name == "data\\m_title.ogg") f.bytes = long_music();
  std::optional<Resident> silent, no_device, device, shipped, long_one;
  for (auto _ : state) {
    silent = resident_after([&] {
      SilentAudio audio;
      open_like_the_game(audio, files);
    });
    // The desktop program on a machine with no sound output: OpenAL loaded,
    // no device opened, nothing held.
    no_device = resident_after([&] {
      OpenAlAudio audio("no such device");
      open_like_the_game(audio, files);
    });
    device = resident_after([&] {
      OpenAlAudio audio;
      open_like_the_game(audio, {});
    });
    shipped = resident_after([&] {
      OpenAlAudio audio;
      open_like_the_game(audio, files);
    });
    long_one = resident_after([&] {
      OpenAlAudio audio;
      open_like_the_game(audio, with_long_music);
    });
  }
  if (!silent || !no_device || !device || !shipped || !long_one) {
    state.SkipWithError("a measuring process failed");
    return;
  }
  const auto mb = [](long kb) { return double(kb) / 1024.0; };
  state.counters["silent_mb"] = mb(silent->now_kb);
  // OpenAL itself, holding no sound.
  state.counters["device_mb"] = mb(device->now_kb);
  state.counters["sounds_mb"] = mb(shipped->now_kb);
  state.counters["sounds_held_mb"] = mb(shipped->now_kb - silent->now_kb);
  // What a player sees the program hold for its sounds: every sound opened
  // on a device, against the same program with no device at all.
  state.counters["no_device_mb"] = mb(no_device->now_kb);
  state.counters["sounds_over_no_device_mb"] = mb(shipped->now_kb - no_device->now_kb);
  // The same with the decoder children of each counted in.
  state.counters["decoders_mb"] = mb(shipped->children_kb);
  state.counters["sounds_over_no_device_with_decoders_mb"] =
      mb(shipped->with_children_kb() - no_device->with_children_kb());
  state.counters["sounds_peak_mb"] = mb(shipped->peak_kb);
  state.counters["long_music_mb"] = mb(long_one->now_kb);
  state.counters["long_music_held_mb"] = mb(long_one->now_kb - silent->now_kb);
  state.counters["long_music_peak_mb"] = mb(long_one->peak_kb);
  state.counters["long_music_file_mb"] = mb(long(long_music().size() / 1024));
}
BENCHMARK(BM_SoundMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Wall time until every handle is back (what start-up waits for), and until
// every sound is decoded.
void BM_OpenSoundsInBackground(benchmark::State& state) {
  const auto& files = sound_files();
  if (files.empty()) {
    state.SkipWithError("no .ogg files in data/");
    return;
  }
  double opened_ms = 0.0;
  // The benchmark runs this function more than once in one process.
  static double decoded_mb = 0.0;
  for (auto _ : state) {
    const long before_kb = resident_kb();
    long alive_kb = 0;
    {
      OpenAlAudio audio;
      if (!audio.has_device()) {
        state.SkipWithError("no OpenAL output, not even the null one");
        return;
      }
      const auto start = std::chrono::steady_clock::now();
      for (const auto& f : files) benchmark::DoNotOptimize(audio.open(f.name, f.bytes));
      opened_ms +=
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      audio.wait_until_decoded();
      alive_kb = resident_kb();
    }
    // Taken on the first round of the process only: later rounds reuse what
    // the allocator kept from it, and would show less than a player's
    // program holds.
    if (decoded_mb == 0.0) decoded_mb = double(alive_kb - before_kb) / 1024.0;
  }
  state.counters["sounds"] = double(files.size());
  state.counters["handles_ms"] = opened_ms / double(state.iterations());
  // What holding every sound decoded costs in resident memory.
  state.counters["resident_mb"] = decoded_mb;
}
BENCHMARK(BM_OpenSoundsInBackground)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same decoding and resampling of the sounds held whole, one after
// another on one thread.
void BM_DecodeSoundsOneAfterAnother(benchmark::State& state) {
  std::vector<const SoundFile*> whole;
  for (const auto& f : sound_files()) {
    const OggVorbisCheck check = check_ogg_vorbis(f.bytes);
    if (check.info && !plays_streamed(f.name, *check.info)) whole.push_back(&f);
  }
  if (whole.empty()) {
    state.SkipWithError("no .ogg files in data/ that are decoded whole");
    return;
  }
  int rate = 0;
  {
    OpenAlAudio audio;
    rate = audio.output_rate();
  }
  for (auto _ : state)
    for (const SoundFile* f : whole)
      benchmark::DoNotOptimize(decode_ogg_vorbis(f->bytes, rate).samples.data());
  state.counters["sounds"] = double(whole.size());
}
BENCHMARK(BM_DecodeSoundsOneAfterAnother)->Unit(benchmark::kMillisecond)->UseRealTime();

// The check every sound goes through when it is opened, on the desktop and
// in a test run alike: forty of them at each start of the program.
void BM_CheckSounds(benchmark::State& state) {
  const auto& files = sound_files();
  if (files.empty()) {
    state.SkipWithError("no .ogg files in data/");
    return;
  }
  for (auto _ : state)
    for (const auto& f : files) benchmark::DoNotOptimize(check_ogg_vorbis(f.bytes).info);
  state.counters["sounds"] = double(files.size());
}
BENCHMARK(BM_CheckSounds)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace fleet
