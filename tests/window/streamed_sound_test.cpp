// Streamed sounds: which sounds are streamed, their length from the
// headers, loops without a seam, playing and stopping as a held sound does;
// and both backends refusing the same files.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/headless/headless_backend.hpp"
#include "platform/window/audio_openal.hpp"
#include "platform/window/ogg_decode.hpp"
#include "platform/window/resampler.hpp"
#include "platform/window/sound_stream.hpp"
#include "sound_cases.hpp"
#include "test_support.hpp"
#include "vorbis_writer.hpp"
#include "window/audio_support.hpp"

namespace fleet {
namespace {

using testing::eventually;
using testing::OpenAlNullDevice;
const auto fixture = testing::sound_fixture;

std::vector<uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Two minutes of a slowly rising tone at 11025 Hz: long enough to be
// streamed, quick to make.
constexpr long kLongRate = 11025;
constexpr std::size_t kLongFrames = 120 * kLongRate;
const std::vector<uint8_t>& long_music() {
  static const auto bytes = testing::encode_ogg_vorbis(
      1, kLongRate, kLongFrames,
      [](std::size_t f, int) { return 0.4f * std::sin(float(f) * (0.03f + float(f) * 1e-9f)); }, -0.1f);
  return bytes;
}

// Three seconds of two tones, which run on across the end of the loop
// without lining up, so a sample lost or repeated at the seam shows.
const std::vector<uint8_t>& three_second_loop() {
  static const auto bytes = testing::encode_ogg_vorbis(2, 22050, 3 * 22050, [](std::size_t f, int c) {
    return 0.4f * std::sin(float(f) * (0.07f + 0.02f * c));
  });
  return bytes;
}

std::vector<int16_t> read_frames(SoundStream& stream, std::size_t frames) {
  std::vector<int16_t> out(frames * std::size_t(stream.channels()));
  // In uneven pieces, as a feeder takes them.
  std::size_t done = 0;
  for (std::size_t piece = 1000; done < frames; piece = piece * 7 % 3001 + 1) {
    const std::size_t got =
        stream.read(out.data() + done * std::size_t(stream.channels()), std::min(piece, frames - done));
    if (got == 0) break;
    done += got;
  }
  out.resize(done * std::size_t(stream.channels()));
  return out;
}

constexpr int kRates[] = {22050, 44100, 48000};

// Played once, a stream gives what decoding the sound whole gives, sample
// for sample, and as many frames as its headers promise.
TEST(SoundStream, PlayedOnceItIsTheWholeSoundAtItsHeaderLength) {
  for (int rate : kRates) {
    SCOPED_TRACE(rate);
    const auto stream = SoundStream::open(three_second_loop(), rate);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->frames(), std::size_t(3 * rate));
    stream->restart(false);
    const auto streamed = read_frames(*stream, 4 * std::size_t(rate));
    EXPECT_EQ(streamed, decode_ogg_vorbis(three_second_loop(), rate).samples);
    EXPECT_EQ(streamed.size(), stream->frames() * 2);
    int16_t more[2];
    EXPECT_EQ(stream->read(more, 1), 0u);
  }
}

// Stereo at 22050 a second at `rate`, resampled in one piece.
std::vector<int16_t> resampled(const std::vector<int16_t>& samples, int rate) {
  if (rate == 22050) return samples;
  std::vector<int16_t> out(samples.size() * std::size_t(rate) / 22050 + 64);
  Resampler resampler(2, 22050, rate);
  const auto step = resampler.process(samples.data(), samples.size() / 2, out.data(), out.size() / 2);
  out.resize(step.written * 2);
  return out;
}

// A loop goes from its last sample to its first as if the sound were
// written out twice and resampled in one piece.
TEST(SoundStream, ALoopRunsOnAcrossItsEndWithoutAGap) {
  const DecodedSound native = decode_ogg_vorbis_native(three_second_loop(), 60.0);
  ASSERT_EQ(native.frames(), std::size_t(3 * 22050));
  std::vector<int16_t> twice = native.samples;
  twice.insert(twice.end(), native.samples.begin(), native.samples.end());
  for (int rate : kRates) {
    SCOPED_TRACE(rate);
    const std::vector<int16_t> expected = resampled(twice, rate);

    const auto stream = SoundStream::open(three_second_loop(), rate);
    ASSERT_TRUE(stream);
    stream->restart(true);
    const auto looped = read_frames(*stream, expected.size() / 2);
    EXPECT_EQ(looped, expected);
    // And round again: a loop never ends.
    EXPECT_EQ(read_frames(*stream, 10 * std::size_t(rate)).size(), 20u * std::size_t(rate));
  }
}

TEST(SoundStream, RestartingGoesBackToTheFirstSample) {
  const auto stream = SoundStream::open(three_second_loop(), 44100);
  ASSERT_TRUE(stream);
  stream->restart(true);
  const auto first = read_frames(*stream, 20000);
  for (std::size_t played : {100u, 150000u}) {
    SCOPED_TRACE(played);
    read_frames(*stream, played);
    stream->restart(played > 1000);
    EXPECT_EQ(read_frames(*stream, 20000), first);
  }
}

// A loop short enough to keep goes round from what its first pass
// decoded, without its file: through the same seam as from the file, and
// from a restart. One too long to keep goes back to its file.
TEST(SoundStream, AShortLoopGoesRoundWithoutItsFile) {
  const auto one_second = testing::encode_ogg_vorbis(
      2, 22050, 22050, [](std::size_t f, int c) { return 0.4f * std::sin(float(f) * (0.05f + 0.03f * c)); });
  const DecodedSound native = decode_ogg_vorbis_native(one_second, 60.0);
  ASSERT_EQ(native.frames(), 22050u);
  std::vector<int16_t> thrice;
  for (int i = 0; i < 3; ++i) thrice.insert(thrice.end(), native.samples.begin(), native.samples.end());
  for (int rate : kRates) {
    SCOPED_TRACE(rate);
    const std::vector<int16_t> expected = resampled(thrice, rate);
    std::vector<uint8_t> bytes = one_second;
    const auto stream = SoundStream::open(bytes, rate);
    ASSERT_TRUE(stream);
    stream->restart(true);
    auto looped = read_frames(*stream, std::size_t(rate) + 5000);
    std::fill(bytes.begin(), bytes.end(), uint8_t(0));
    const auto rest = read_frames(*stream, expected.size() / 2 - looped.size() / 2);
    looped.insert(looped.end(), rest.begin(), rest.end());
    EXPECT_EQ(looped, expected);
    stream->restart(true);
    EXPECT_EQ(read_frames(*stream, 20000), std::vector<int16_t>(expected.begin(), expected.begin() + 40000));
  }
  std::vector<uint8_t> bytes = three_second_loop();
  const auto stream = SoundStream::open(bytes, 22050);
  ASSERT_TRUE(stream);
  stream->restart(true);
  read_frames(*stream, 3 * 22050 + 5000);
  std::fill(bytes.begin(), bytes.end(), uint8_t(0));
  EXPECT_LT(read_frames(*stream, 4 * 22050).size(), 4u * 22050u * 2u);
}

// The music is streamed by its name, anything else by its length; a
// streamed sound is ready at once and as long as its headers say.
TEST_F(OpenAlNullDevice, MusicAndLongSoundsAreStreamedAtTheirHeaderLength) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool streamed;
    std::size_t frames;  // at the file's rate
    long rate;
  };
  const Case cases[] = {
      {"data\\long.ogg", long_music(), true, kLongFrames, kLongRate},
      {"data\\m_tone.ogg", fixture("tone_mono_22050.ogg"), true, 22050 / 4, 22050},
      {"data\\tone.ogg", fixture("tone_mono_22050.ogg"), false, 22050 / 4, 22050},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t h = audio_.open(c.name, c.bytes);
    ASSERT_NE(h, 0u);
    audio_.wait_until_decoded();
    const auto s = audio_.state(h);
    EXPECT_EQ(s.streamed, c.streamed);
    EXPECT_TRUE(s.decoded);
    EXPECT_EQ(s.channels, 1);
    EXPECT_EQ(s.rate, audio_.output_rate());
    EXPECT_EQ(s.frames, frames_at_rate(int64_t(c.frames), c.rate, audio_.output_rate()));
  }
}

// Everything the game does with a sound does the same to a streamed one.
TEST_F(OpenAlNullDevice, PlaysLoopsStopsAndChangesTheVolumeAsAHeldSoundDoes) {
  for (const char* name : {"data\\once.ogg", "data\\m_once.ogg"}) {
    SCOPED_TRACE(name);
    const uint32_t h = audio_.open(name, fixture("tone_stereo_44100.ogg"));
    ASSERT_NE(h, 0u);
    EXPECT_EQ(audio_.state(h).streamed, std::string(name).find("m_") != std::string::npos);

    // A fifth of a second played once ends by itself.
    audio_.play(h);
    EXPECT_TRUE(audio_.state(h).playing);
    EXPECT_FALSE(audio_.state(h).looping);
    EXPECT_TRUE(eventually([&] { return !audio_.state(h).playing; }));

    // Looped, it plays on long past its length and past the half second
    // queued when a stream starts.
    audio_.loop(h);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    auto s = audio_.state(h);
    EXPECT_TRUE(s.playing);
    EXPECT_TRUE(s.looping);
    audio_.set_volume(h, 0.25f);
    EXPECT_FLOAT_EQ(audio_.state(h).gain, 0.25f);
    EXPECT_TRUE(audio_.state(h).playing);

    // Played once while looping, it restarts and plays once.
    audio_.play(h);
    EXPECT_TRUE(audio_.state(h).playing);
    EXPECT_FALSE(audio_.state(h).looping);
    audio_.loop(h);
    audio_.loop(h);
    EXPECT_TRUE(audio_.state(h).looping);
    audio_.stop(h);
    EXPECT_FALSE(audio_.state(h).playing);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(audio_.state(h).playing) << "a stopped stream started again";
    audio_.stop(h);
  }
}

// Half a second is queued when a stream starts; the rest comes from the
// feeder.
TEST_F(OpenAlNullDevice, TwoMinutesOfMusicPlayOnThroughTheirRefills) {
  const uint32_t music = audio_.open("data\\m_long.ogg", long_music());
  audio_.loop(music);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_TRUE(audio_.state(music).playing);
  audio_.stop(music);
}

// Each file a player's folder might hold is taken by both backends or by
// neither, with or without a sound device.
TEST(SoundBackends, RefuseTheSameFiles) {
  const auto good = read_bytes(testing::source_data_dir() / "cmnd01.ogg");
  ::testing::internal::CaptureStderr();
  OpenAlAudio no_device("no such output device");
  ::testing::internal::GetCapturedStderr();
  OpenAlAudio null_device;
  HeadlessAudio headless;
  for (const testing::SoundCase& c : testing::sound_cases(good)) {
    SCOPED_TRACE(c.what);
    const std::string name = std::string("data\\") + c.what + ".ogg";
    const bool takes = c.problem.empty();
    EXPECT_EQ(headless.open(name, c.bytes) != 0, takes);
    EXPECT_EQ(no_device.open(name, c.bytes) != 0, takes);
    const uint32_t h = null_device.open(name, c.bytes);
    EXPECT_EQ(h != 0, takes);
    null_device.play(h);  // whatever it holds, playing it is harmless
    null_device.stop(h);
  }
}

}  // namespace
}  // namespace fleet
