// Sound output: decoding, the null OpenAL device, and no device at all.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/window/audio_openal.hpp"
#include "platform/window/ogg_decode.hpp"
#include "window/audio_support.hpp"

namespace fleet {
namespace {

using testing::eventually;
using testing::OpenAlNullDevice;
// A missing fixture reads as an empty vector, which the first assertion of each test catches.
const auto fixture = testing::sound_fixture;

// Root mean square of the samples, with an empty buffer giving 0 rather than a division by zero. A
// sine at half scale gives about 16384 / 1.414, or about 11585.
double rms(const std::vector<int16_t>& s) {
  double sum = 0.0;
  for (int16_t v : s) sum += double(v) * double(v);
  return s.empty() ? 0.0 : std::sqrt(sum / double(s.size()));
}

struct FixtureCase {
  const char* file;
  int channels;
  int rate;
};
// One mono and one stereo tone at different rates, so the decoder is tested on both channel
// layouts and on resampling in both directions.
constexpr FixtureCase kFixtures[] = {
    {"tone_mono_22050.ogg", 1, 22050},
    {"tone_stereo_44100.ogg", 2, 44100},
};

TEST(OggDecode, DecodesAndResamplesToTheExactLengthWithoutDelay) {
  for (const auto& c : kFixtures) {
    SCOPED_TRACE(c.file);
    const auto bytes = fixture(c.file);
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(is_ogg_vorbis(bytes));

    // A rate of 0 keeps the file's own rate, as the checks on native.rate show.
    const DecodedSound native = decode_ogg_vorbis(bytes, 0);
    ASSERT_EQ(native.channels, c.channels);
    EXPECT_EQ(native.rate, c.rate);
    // More than a tenth of a second of frames, so the mid-window comparison below has samples to
    // work on.
    EXPECT_GT(native.frames(), std::size_t(c.rate / 10));
    EXPECT_GT(rms(native.samples), 4000.0);  // a tone at half scale, not silence

    for (int out_rate : {22050, 44100, 48000}) {
      SCOPED_TRACE(out_rate);
      const DecodedSound out = decode_ogg_vorbis(bytes, out_rate);
      ASSERT_EQ(out.channels, c.channels);
      EXPECT_EQ(out.rate, out_rate);
      // The length scales by out_rate / rate and is rounded to the nearest frame. For example,
      // 22050 mono frames resampled to 48000 must give exactly 48000.
      const auto want = std::size_t(std::llround(double(native.frames()) * out_rate / c.rate));
      EXPECT_EQ(out.frames(), want);
      EXPECT_NEAR(rms(out.samples), rms(native.samples), rms(native.samples) * 0.05);

      // The same moment of the tone in both: the resampler's delay is gone.
      // Away from the ends, sample i of the original sits at i * ratio.
      const double ratio = double(out_rate) / c.rate;
      double worst = 0.0;
      // Only the middle half is compared, away from the resampler's edges. There i x ratio stays
      // well inside the output, so j + 1 is a valid frame.
      for (std::size_t i = native.frames() / 4; i < native.frames() * 3 / 4; ++i) {
        const double pos = double(i) * ratio;
        const auto j = std::size_t(std::floor(pos));
        const double frac = pos - double(j);
        for (int ch = 0; ch < c.channels; ++ch) {
          const double a = out.samples[j * std::size_t(c.channels) + std::size_t(ch)];
          const double b = out.samples[(j + 1) * std::size_t(c.channels) + std::size_t(ch)];
          // Linear interpolation between the two output frames around the position where original
          // frame i should fall.
          const double there = a + (b - a) * frac;
          worst = std::max(worst,
                           std::abs(there - native.samples[i * std::size_t(c.channels) + std::size_t(ch)]));
        }
      }
      // 0.06 x 32768 is about 1966, or 6% of full scale. A half-scale tone shifted by even a few
      // samples would miss this.
      EXPECT_LT(worst, 0.06 * 32768) << "the resampled sound is shifted against the original";
    }
  }
}

TEST(OggDecode, RefusesWhatIsNotOggVorbis) {
  const auto good = fixture("tone_mono_22050.ogg");
  ASSERT_GT(good.size(), 64u);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Each input must fail all three checks: detection, decoding (0 channels), and opening (handle
  // 0, the failure value).
  std::vector<Case> cases = {
      {"empty", {}},
      {"a wave file", {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}},
      {"noise", std::vector<uint8_t>(4096, 0xA5)},
      {"an Ogg page header and nothing after", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0}},
      {"the first 40 bytes of a sound", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
  };
  OpenAlAudio audio;
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(is_ogg_vorbis(c.bytes));
    EXPECT_EQ(decode_ogg_vorbis(c.bytes, 44100).channels, 0);
    // Handle 0 is what open returns for bytes it cannot use.
    EXPECT_EQ(audio.open("data\\bad.ogg", c.bytes), 0u);
  }
}

// Cutting 150 bytes keeps the headers intact, so the file is still recognised. Decoding stops
// early with fewer frames, and open still hands out a handle.
TEST(OggDecode, ASoundCutShortKeepsWhatDecoded) {
  const auto good = fixture("tone_stereo_44100.ogg");
  // The headers are most of so small a file: cut into the sound data.
  const std::vector<uint8_t> cut(good.begin(), good.end() - 150);
  ASSERT_TRUE(is_ogg_vorbis(cut));
  const DecodedSound whole = decode_ogg_vorbis(good, 0);
  const DecodedSound part = decode_ogg_vorbis(cut, 0);
  EXPECT_LT(part.frames(), whole.frames());
  OpenAlAudio audio;
  const uint32_t h = audio.open("data\\cut.ogg", cut);
  EXPECT_NE(h, 0u);
  audio.play(h);  // whatever came out of it, playing it is harmless
  audio.stop(h);
}

// Skipped by the fixture when the null output cannot be opened. Sounds are resampled to the
// device's output rate, which is why the state reports output_rate.
TEST_F(OpenAlNullDevice, PlaysLoopsStopsAndChangesTheVolume) {
  const uint32_t once = audio_.open("data\\tone.ogg", fixture("tone_mono_22050.ogg"));
  const uint32_t looped = audio_.open("data\\loop.ogg", fixture("tone_stereo_44100.ogg"));
  ASSERT_NE(once, 0u);
  ASSERT_NE(looped, 0u);
  ASSERT_NE(once, looped);

  audio_.play(once);
  auto s = audio_.state(once);
  EXPECT_TRUE(s.decoded);
  EXPECT_TRUE(s.playing);
  EXPECT_FALSE(s.looping);
  EXPECT_EQ(s.channels, 1);
  EXPECT_EQ(s.rate, audio_.output_rate());
  // A quarter of a second, played once, ends by itself.
  EXPECT_TRUE(eventually([&] { return !audio_.state(once).playing; }));

  audio_.loop(looped);
  s = audio_.state(looped);
  EXPECT_TRUE(s.playing);
  EXPECT_TRUE(s.looping);
  EXPECT_EQ(s.channels, 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // well past its fifth of a second
  EXPECT_TRUE(audio_.state(looped).playing);

  audio_.set_volume(looped, 0.25f);
  // The gain reads back as set, and changing it does not stop playback.
  EXPECT_FLOAT_EQ(audio_.state(looped).gain, 0.25f);
  EXPECT_TRUE(audio_.state(looped).playing);
  // A negative volume reads back as a gain of 0.
  audio_.set_volume(looped, -1.0f);
  EXPECT_FLOAT_EQ(audio_.state(looped).gain, 0.0f);

  audio_.stop(looped);
  EXPECT_FALSE(audio_.state(looped).playing);
  audio_.stop(looped);  // stopping a stopped sound does nothing

  // A looped sound played once plays once; a playing sound restarts.
  audio_.play(looped);
  EXPECT_TRUE(audio_.state(looped).playing);
  EXPECT_FALSE(audio_.state(looped).looping);
  audio_.loop(looped);
  audio_.loop(looped);
  EXPECT_TRUE(audio_.state(looped).looping);
  audio_.stop(looped);

  // Handle 0 and unknown handles do nothing.
  for (uint32_t h : {0u, 3u, 0xFFFFFFFFu}) {
    // Only two sounds are open here, so 3 and the largest value name nothing, and 0 is the failure
    // handle. Every call on them must do nothing.
    audio_.play(h);
    audio_.loop(h);
    audio_.set_volume(h, 0.5f);
    audio_.stop(h);
    EXPECT_FALSE(audio_.state(h).playing);
  }
}

// Forty opens get handles 1 to 40 in order. The last one is looped before waiting, and it plays at
// once even while others may still be decoding.
TEST_F(OpenAlNullDevice, OpensManySoundsAtOnceAndPlaysOneBeforeTheRestAreDecoded) {
  const auto bytes = fixture("tone_stereo_44100.ogg");
  std::vector<uint32_t> handles;
  for (int i = 0; i < 40; ++i) handles.push_back(audio_.open("data\\s" + std::to_string(i) + ".ogg", bytes));
  for (std::size_t i = 0; i < handles.size(); ++i) EXPECT_EQ(handles[i], i + 1);
  audio_.loop(handles.back());
  EXPECT_TRUE(audio_.state(handles.back()).playing);
  audio_.wait_until_decoded();
  for (uint32_t h : handles) EXPECT_TRUE(audio_.state(h).decoded) << h;
  audio_.stop(handles.back());
}

TEST(OpenAlReopen, TheSameFileOpenedAgainKeepsItsHandle) {
  const auto mono = fixture("tone_mono_22050.ogg");
  const auto stereo = fixture("tone_stereo_44100.ogg");
  // Runs once with the default output and once with a device that cannot exist. stderr is captured
  // so the no-device message stays out of the test output.
  for (const char* device : {static_cast<const char*>(nullptr), "no such output device"}) {
    ::testing::internal::CaptureStderr();
    OpenAlAudio audio(device);
    ::testing::internal::GetCapturedStderr();
    const uint32_t a = audio.open("data\\a.ogg", mono);
    const uint32_t b = audio.open("data\\b.ogg", stereo);
    // The same name with the same bytes returns the same handle. A changed file under an old name
    // gets a fresh handle, distinct from both earlier ones.
    EXPECT_EQ(audio.open("data\\a.ogg", mono), a);  // a restart opens the bank again
    EXPECT_EQ(audio.open("data\\b.ogg", stereo), b);
    EXPECT_NE(audio.open("data\\c.ogg", mono), a);               // another name
    const uint32_t changed = audio.open("data\\a.ogg", stereo);  // the file changed
    EXPECT_NE(changed, a);
    EXPECT_NE(changed, b);
    EXPECT_EQ(audio.open("data\\a.ogg", {1, 2, 3}), 0u);
  }
}

// Forty opens of one name with the same bytes keep a single handle, so 1 is that sound. Each round
// destroys the player right after, while background decoding may still be running.
TEST(OpenAlLifetime, ClosingWhileSoundsAreStillDecodingIsSafe) {
  const auto bytes = fixture("tone_stereo_44100.ogg");
  for (int round = 0; round < 3; ++round) {
    OpenAlAudio audio;
    for (int i = 0; i < 40; ++i) audio.open("data\\s.ogg", bytes);
    audio.loop(1);
  }
}

// Without a device the player prints one line mentioning the missing device. It still decodes and
// hands out handles, and every later call returns quietly without printing more.
TEST(OpenAlNoDevice, SaysSoOnceThenOpensSoundsAndIgnoresEveryCall) {
  ::testing::internal::CaptureStderr();
  OpenAlAudio audio("no such output device");
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(audio.has_device());
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("no audio device"), std::string::npos) << said;

  const uint32_t h = audio.open("data\\tone.ogg", fixture("tone_mono_22050.ogg"));
  EXPECT_NE(h, 0u);
  EXPECT_EQ(audio.open("data\\bad.ogg", {1, 2, 3}), 0u);
  ::testing::internal::CaptureStderr();
  // Covers the failure handle 0, a real handle, an unknown one and the largest value.
  for (uint32_t x : {0u, h, h + 1, 0xFFFFFFFFu}) {
    audio.play(x);
    audio.loop(x);
    audio.set_volume(x, 0.5f);
    audio.stop(x);
    EXPECT_FALSE(audio.state(x).playing);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace fleet
