// Silencing the sound device when the window goes, heard through OpenAL's
// wave-file output: music streamed by the feeder and a sound held whole,
// both looping, fall silent at once and stay so.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/audio_openal.hpp"
#include "scratch_folder.hpp"

namespace fleet {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::vector<uint8_t> file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Wave {
  int channels = 0;
  int rate = 0;
  std::vector<int16_t> samples;
};

uint32_t little_endian(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// The 16-bit PCM of a RIFF WAVE file; its data runs to the file's end, since
// a writer stopped short may not have set the chunk's length.
std::optional<Wave> read_wave(const std::vector<uint8_t>& file) {
  if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
      std::memcmp(file.data() + 8, "WAVE", 4) != 0)
    return std::nullopt;
  Wave wave;
  std::size_t at = 12;
  while (at + 8 <= file.size()) {
    const uint8_t* chunk = file.data() + at;
    const uint32_t length = little_endian(chunk + 4, 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0 && at + 24 <= file.size()) {
      wave.channels = int(little_endian(chunk + 10, 2));
      wave.rate = int(little_endian(chunk + 12, 4));
      if (little_endian(chunk + 22, 2) != 16) return std::nullopt;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      const std::size_t count = (file.size() - at - 8) / 2;
      wave.samples.resize(count);
      std::memcpy(wave.samples.data(), chunk + 8, count * 2);
      break;
    }
    at += 8 + length + (length & 1);
  }
  if (wave.channels <= 0 || wave.rate <= 0) return std::nullopt;
  return wave;
}

// Returns the problems found, one per line; "" when OpenAL has no wave output.
std::string silence_while_playing(const fs::path& folder, bool& no_output) {
  const fs::path recording = folder / "heard.wav";
  const fs::path config = folder / "alsoft.conf";
  std::ofstream(config)
      << "[general]\nsample-type = int16\nchannels = stereo\ndither = false\n[wave]\nfile = "
      << recording.string() << "\n";
  setenv("ALSOFT_CONF", config.c_str(), 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);

  std::string problems;
  double silent_for = 0.0;
  {
    OpenAlAudio audio;
    if (!audio.has_device()) {
      no_output = true;
      return "";
    }
    const std::string data = FLEET_DATA_DIR;
    const uint32_t music = audio.open("data\\m_space.ogg", file_bytes(data + "/m_space.ogg"));
    const uint32_t tone =
        audio.open("data\\tone.ogg",
                   file_bytes(std::string(FLEET_SOURCE_DIR) + "/tests/window/fixtures/tone_mono_22050.ogg"));
    if (!music || !tone) return "the sounds did not open\n";
    audio.loop(music);
    audio.loop(tone);
    std::this_thread::sleep_for(700ms);
    const auto silenced = Clock::now();
    audio.silence();
    // Sounds the game starts after the window went stay silent too.
    audio.loop(tone);
    std::this_thread::sleep_for(1500ms);
    silent_for = std::chrono::duration<double>(Clock::now() - silenced).count();
  }
  if (!fs::exists(recording)) {
    // OpenAL was set up before in this process, with another output.
    no_output = true;
    return "";
  }
  const std::optional<Wave> wave = read_wave(file_bytes(recording));
  if (!wave) return "OpenAL wrote no 16-bit wave file\n";
  const std::size_t frames = wave->samples.size() / std::size_t(wave->channels);
  std::size_t last_heard = 0;
  bool heard = false;
  for (std::size_t i = 0; i < wave->samples.size(); ++i)
    if (wave->samples[i] != 0) {
      heard = true;
      last_heard = i / std::size_t(wave->channels);
    }
  if (!heard) return "nothing was heard before the silence\n";
  const double trailing = double(frames - last_heard - 1) / wave->rate;
  // Half a second at most from the call to the last sound heard.
  if (trailing < silent_for - 0.5)
    problems += "sound went on for " + std::to_string(silent_for - trailing) + " s after the silence\n";
  return problems;
}

TEST(SoundSilence, EverySoundStopsAtOnceAndStaysSilent) {
  const testing::ScratchFolder scratch("silence");
  // A process of its own, forked so that the folder is this test's: OpenAL
  // reads its output and its file when a process first opens a device.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        bool no_output = false;
        const std::string problems = silence_while_playing(scratch.path(), no_output);
        std::fputs(no_output ? "OpenAL has no wave output\n" : problems.c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(problems.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
}  // namespace fleet
