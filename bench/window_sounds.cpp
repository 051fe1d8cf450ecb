// Opening the game's forty sounds: the handles come back at once while a
// pool of workers decodes; against decoding them one after another.
// The sounds are the .ogg files of data/ (or of $FLEET_BENCH_SOUNDS);
// missing ones are left out.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/window/audio_openal.hpp"
#include "platform/window/ogg_decode.hpp"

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

// The same decoding and resampling, one sound after another on one thread.
void BM_DecodeSoundsOneAfterAnother(benchmark::State& state) {
  const auto& files = sound_files();
  if (files.empty()) {
    state.SkipWithError("no .ogg files in data/");
    return;
  }
  int rate = 0;
  {
    OpenAlAudio audio;
    rate = audio.output_rate();
  }
  for (auto _ : state)
    for (const auto& f : files) benchmark::DoNotOptimize(decode_ogg_vorbis(f.bytes, rate).samples.data());
  state.counters["sounds"] = double(files.size());
}
BENCHMARK(BM_DecodeSoundsOneAfterAnother)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace fleet
