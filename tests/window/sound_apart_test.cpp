// The desktop's sounds decoded in a decoder child come out as the decoder
// and resampler make them in the game's own process, sample for sample,
// across a loop's seam too; and what a child sends is checked against
// what was asked.
#include "platform/window/sound_apart.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/window/ogg_decode.hpp"
#include "platform/window/sound_stream.hpp"
#include "window/audio_support.hpp"

namespace fleet {
namespace {

struct Case {
  const char* fixture;
  int output_rate;
};
// At the sound's own rate, and resampled.
const Case kCases[] = {
    {"tone_mono_22050.ogg", 22050},
    {"tone_mono_22050.ogg", 44100},
    {"tone_stereo_44100.ogg", 22050},
};

TEST(SoundApart, AWholeDecodeIsTheOneMadeInProcess) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.fixture) + " at " + std::to_string(c.output_rate));
    const auto bytes = testing::sound_fixture(c.fixture);
    const DecodedSound here = decode_ogg_vorbis(bytes, c.output_rate);
    std::string failure;
    const DecodedSound apart = decode_ogg_vorbis_apart(bytes, c.output_rate, here.channels, &failure);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(apart.channels, here.channels);
    EXPECT_EQ(apart.rate, here.rate);
    EXPECT_EQ(apart.samples, here.samples);
    // Another channel count than the check found is not the sound asked for.
    const DecodedSound other = decode_ogg_vorbis_apart(bytes, c.output_rate, 3 - here.channels, &failure);
    EXPECT_EQ(other.channels, 0);
    EXPECT_EQ(failure, kUnaskedAnswer);
  }
}

TEST(SoundApart, AStreamIsTheOneMadeInProcessPieceForPieceAcrossItsLoops) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.fixture) + " at " + std::to_string(c.output_rate));
    const auto bytes = testing::sound_fixture(c.fixture);
    auto here = SoundStream::open(bytes, c.output_rate);
    ASSERT_TRUE(here);
    here->restart(true);
    std::string failure;
    auto apart = StreamApart::start(bytes, c.output_rate, true, &failure);
    ASSERT_TRUE(apart) << failure;
    // Several times the sound's length: the seams are in the pieces.
    const std::size_t pieces = 8 * (here->frames() / StreamApart::piece_frames(c.output_rate) + 1);
    std::vector<int16_t> expected(StreamApart::piece_frames(c.output_rate) * std::size_t(here->channels()));
    std::vector<int16_t> piece;
    for (std::size_t i = 0; i < pieces; ++i) {
      StreamApart::Next next = StreamApart::Next::Waiting;
      ASSERT_TRUE(
          testing::eventually([&] { return (next = apart->next(piece)) != StreamApart::Next::Waiting; }, 10));
      ASSERT_EQ(next, StreamApart::Next::Piece) << apart->failure();
      EXPECT_EQ(apart->channels(), here->channels());
      const std::size_t frames = here->read(expected.data(), expected.size() / std::size_t(here->channels()));
      ASSERT_EQ(piece, std::vector<int16_t>(
                           expected.begin(),
                           expected.begin() + std::ptrdiff_t(frames * std::size_t(here->channels()))))
          << "piece " << i;
    }
  }
}

TEST(SoundApart, AStreamPlayedOnceEnds) {
  const auto bytes = testing::sound_fixture("tone_mono_22050.ogg");
  std::string failure;
  auto apart = StreamApart::start(bytes, 22050, false, &failure);
  ASSERT_TRUE(apart) << failure;
  std::vector<int16_t> piece;
  std::size_t frames = 0;
  StreamApart::Next next = StreamApart::Next::Waiting;
  ASSERT_TRUE(testing::eventually(
      [&] {
        while ((next = apart->next(piece)) == StreamApart::Next::Piece) frames += piece.size();
        return next != StreamApart::Next::Waiting;
      },
      10));
  EXPECT_EQ(next, StreamApart::Next::Ended);
  EXPECT_EQ(frames, SoundStream::open(bytes, 22050)->frames());
}

}  // namespace
}  // namespace fleet
