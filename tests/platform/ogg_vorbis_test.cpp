// Reading Ogg Vorbis sounds: what the check refuses and what the player is
// told, the shape read from the headers, chained streams, and decoding that
// stays within its bounds whatever the headers claim.
#include "platform/decode/ogg_vorbis.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "scratch_folder.hpp"
#include "sound_cases.hpp"
#include "test_support.hpp"
#include "vorbis_writer.hpp"

namespace fleet {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> shipped(const std::string& name) {
  std::ifstream in(testing::source_data_dir() / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> fixture(const std::string& name) {
  std::ifstream in(fs::path(FLEET_SOURCE_DIR) / "tests/platform/fixtures" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A tone a little different on each channel, so a channel lost or swapped
// shows.
std::vector<uint8_t> tone(int channels, long rate, double seconds, int serial = 1) {
  return testing::encode_ogg_vorbis(
      channels, rate, std::size_t(seconds * double(rate)),
      [&](std::size_t f, int c) { return 0.3f * std::sin(float(f) * 0.05f * float(c + 1)); }, 0.0f, serial);
}

std::vector<uint8_t> chained(std::vector<uint8_t> first, const std::vector<uint8_t>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

class SoundCheck : public ::testing::Test {
 protected:
  const testing::ScratchFolder scratch_{"sound_check"};
  const fs::path dir_ = scratch_.path();
};

// A damaged comment header used to end the program before the first screen;
// now each file that cannot play is silence and one line naming it.
TEST_F(SoundCheck, WhatCannotPlayIsSilenceAndTheReasonIsGivenOnce) {
  for (const testing::SoundCase& c : testing::sound_cases(shipped("cmnd01.ogg"))) {
    SCOPED_TRACE(c.what);
    const OggVorbisCheck check = check_ogg_vorbis(c.bytes);
    EXPECT_EQ(check.info.has_value(), c.problem.empty());
    EXPECT_EQ(check.problem, c.problem);

    std::ofstream(dir_ / "zeth1.ogg", std::ios::binary)
        .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
    testing::HeadlessGame g(dir_);
    ::testing::internal::CaptureStderr();
    const SoundHandle handle = g.platform.open_sound("data\\zeth1.ogg", "sync");
    g.platform.play_sound(handle);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(handle != 0, c.problem.empty());
    EXPECT_EQ(said,
              c.problem.empty() ? "" : "last-fleet: sound data\\zeth1.ogg not played: " + c.problem + "\n");
    EXPECT_TRUE(g.platform.errors().empty());
  }
}

TEST(OggVorbis, TheShapeComesFromTheHeadersAndDecodingMatchesIt) {
  struct Case {
    int channels_in;
    long rate;
    double seconds;
    int channels_out;
  };
  constexpr Case kCases[] = {
      {1, 8000, 2.0, 1},
      {2, 44100, 0.5, 2},
      {6, 22050, 0.3, 1},  // OpenAL plays mono or stereo: more are mixed down
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.channels_in);
    const auto bytes = tone(c.channels_in, c.rate, c.seconds);
    const OggVorbisCheck check = check_ogg_vorbis(bytes);
    ASSERT_TRUE(check.info) << check.problem;
    EXPECT_EQ(check.info->channels, c.channels_out);
    EXPECT_EQ(check.info->rate, c.rate);
    EXPECT_EQ(check.info->frames, int64_t(std::llround(c.seconds * double(c.rate))));

    const DecodedSound whole = decode_ogg_vorbis_native(bytes, 60.0);
    EXPECT_EQ(whole.channels, c.channels_out);
    EXPECT_EQ(whole.rate, c.rate);
    EXPECT_EQ(whole.frames(), std::size_t(check.info->frames));
  }
}

// A chained stream plays on through links of the same shape and ends at
// the first that changes it, as the length in its headers says; and a chain
// of hundreds of links, which libvorbisfile would read whole on opening,
// ends after its sixteenth.
TEST(OggVorbis, AChainedStreamEndsWhereALinkChangesTheShapeOrAfterSixteenLinks) {
  const auto first = tone(1, 8000, 1.0, 1);
  std::vector<uint8_t> hundred_links;
  for (int link = 1; link <= 100; ++link) hundred_links = chained(hundred_links, tone(1, 8000, 0.01, link));
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int64_t frames;
  };
  const Case cases[] = {
      {"the same shape", chained(first, tone(1, 8000, 0.5, 2)), 12000},
      {"another rate", chained(first, tone(1, 16000, 0.5, 2)), 8000},
      {"two channels", chained(first, tone(2, 8000, 0.5, 2)), 8000},
      {"a hundred links", hundred_links, 16 * 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const OggVorbisCheck check = check_ogg_vorbis(c.bytes);
    ASSERT_TRUE(check.info) << check.problem;
    EXPECT_EQ(check.info->frames, c.frames);
    EXPECT_EQ(decode_ogg_vorbis_native(c.bytes, 60.0).frames(), std::size_t(c.frames));
  }
}

TEST(OggVorbis, RewindingGivesTheSameSamplesAgain) {
  const auto bytes = tone(2, 22050, 1.5);
  const auto reader = OggVorbisReader::open(bytes);
  ASSERT_TRUE(reader);
  const auto frames = std::size_t(reader->info().frames);
  std::vector<int16_t> first(frames * 2), again(frames * 2);
  ASSERT_EQ(reader->read(first.data(), frames), frames);
  int16_t past_the_end[2];
  EXPECT_EQ(reader->read(past_the_end, 1), 0u);
  for (std::size_t stop_at : {frames, frames / 3}) {
    SCOPED_TRACE(stop_at);
    ASSERT_TRUE(reader->rewind());
    ASSERT_EQ(reader->read(again.data(), stop_at), stop_at);
    ASSERT_TRUE(reader->rewind());
    ASSERT_EQ(reader->read(again.data(), frames), frames);
    EXPECT_EQ(again, first);
  }
}

// Found by the fuzzer: pages of other streams spliced in, with granule
// positions that make no sense. Seeking back to the first sample by them
// sent libogg past its buffers; every pass must decode the same again.
TEST(OggVorbis, RewindingADamagedSoundIsSafe) {
  const auto bytes = fixture("torn_granules.ogg");
  const auto reader = OggVorbisReader::open(bytes);
  ASSERT_TRUE(reader);
  std::vector<int16_t> pass(4096);
  std::size_t first = 0;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    std::size_t frames = 0;
    while (const std::size_t got = reader->read(pass.data(), pass.size())) frames += got;
    if (round == 0) first = frames;
    EXPECT_GT(frames, 0u);
    EXPECT_EQ(frames, first);
    ASSERT_TRUE(reader->rewind());
  }
}

// The length in the headers decides how a sound is held, but a damaged file
// may claim anything: decoding whole keeps to its cap all the same.
TEST(OggVorbis, DecodingWholeKeepsToItsCapWhateverTheHeadersClaim) {
  constexpr long kRate = 8000;
  const auto thirty_seconds = tone(1, kRate, 30.0);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    double cap_seconds;
    std::size_t frames;
  };
  const Case cases[] = {
      {"the truth, under the cap", thirty_seconds, 60.0, 30 * kRate},
      {"the truth, over the cap", thirty_seconds, 12.0, 12 * kRate},
      {"one second claimed", testing::with_last_granule(thirty_seconds, kRate), 12.0, 12 * kRate},
      {"ages claimed", testing::with_last_granule(thirty_seconds, INT64_MAX / 2), 12.0, 12 * kRate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(is_ogg_vorbis(c.bytes));
    EXPECT_EQ(decode_ogg_vorbis_native(c.bytes, c.cap_seconds).frames(), c.frames);
  }
}

}  // namespace
}  // namespace fleet
