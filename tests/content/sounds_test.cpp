// The forty sounds: each opens through the platform, and each decodes to the
// shape its use needs: music loops long and seamless, voices and effects
// short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/decode/ogg_vorbis.hpp"
#include "test_support.hpp"

namespace fleet {
namespace {

enum class Use { MusicLoop, QuietLoop, Once };

struct SoundFile {
  const char* name;
  Use use;
};

constexpr SoundFile kSounds[40] = {
    {"zeth1", Use::Once},          {"zeth2", Use::Once},         {"win", Use::Once},
    {"teveli1", Use::Once},        {"teveli2", Use::Once},       {"cleansing", Use::Once},
    {"varsko", Use::Once},         {"ending1", Use::QuietLoop},  {"ending2", Use::Once},
    {"hunam", Use::Once},          {"intro", Use::Once},         {"m_battle", Use::MusicLoop},
    {"m_credits", Use::MusicLoop}, {"m_danger", Use::MusicLoop}, {"m_hyper", Use::MusicLoop},
    {"m_orbit", Use::MusicLoop},   {"m_space", Use::MusicLoop},  {"m_title", Use::MusicLoop},
    {"quastrin", Use::Once},       {"lumari", Use::Once},        {"glorvenic", Use::Once},
    {"obrix", Use::Once},          {"attack1", Use::Once},       {"attack2", Use::Once},
    {"attack_h1", Use::Once},      {"attack_h2", Use::Once},     {"ticktock", Use::Once},
    {"cmnd01", Use::Once},         {"cmnd02", Use::Once},        {"cmnd03", Use::Once},
    {"cmnd04", Use::Once},         {"cmnd05", Use::Once},        {"cmnd06", Use::Once},
    {"cmnd07", Use::Once},         {"cmnd08", Use::Once},        {"cmnd09", Use::Once},
    {"cmnd10", Use::Once},         {"cmnd11", Use::Once},        {"cmnd12", Use::Once},
    {"cmnd13", Use::Once},
};

std::vector<uint8_t> file_bytes(const std::string& name) {
  std::ifstream in(testing::source_data_dir() / (name + ".ogg"), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whole, at the file's own rate: every sound is far shorter than a minute.
DecodedSound decode(const std::string& name) { return decode_ogg_vorbis_native(file_bytes(name), 60.0); }

TEST(Sounds, AllFortyOpenThroughThePlatform) {
  testing::HeadlessGame hg;
  for (const SoundFile& s : kSounds) {
    const std::string file = std::string("data\\") + s.name + ".ogg";
    EXPECT_NE(hg.platform.open_sound(file, "sync"), 0u) << file;
  }
  EXPECT_TRUE(hg.platform.errors().empty());
}

TEST(Sounds, EachIsMonoAt22050AndAsLongAsItsUse) {
  for (const SoundFile& s : kSounds) {
    SCOPED_TRACE(s.name);
    const DecodedSound d = decode(s.name);
    ASSERT_FALSE(d.samples.empty());
    EXPECT_EQ(d.channels, 1);
    EXPECT_EQ(d.rate, 22050);
    const double seconds = static_cast<double>(d.samples.size()) / d.rate;
    switch (s.use) {
      case Use::MusicLoop:
        EXPECT_GE(seconds, 15.0);
        EXPECT_LE(seconds, 30.0);
        break;
      case Use::QuietLoop:
        EXPECT_GE(seconds, 8.0);
        EXPECT_LE(seconds, 30.0);
        break;
      case Use::Once: EXPECT_LE(seconds, 10.0); break;
    }
    const int peak = std::abs(*std::max_element(
        d.samples.begin(), d.samples.end(), [](int16_t a, int16_t b) { return std::abs(a) < std::abs(b); }));
    EXPECT_GT(peak, 8000) << "too quiet to hear";
  }
}

// Where a loop meets its own start the step between the last sample and the
// first must look like any other step of the music; a jump stands out as a
// click every time the loop comes round.
TEST(Sounds, LoopsMeetThemselvesWithoutAClick) {
  for (const SoundFile& s : kSounds) {
    if (s.use == Use::Once) continue;
    SCOPED_TRACE(s.name);
    const DecodedSound d = decode(s.name);
    ASSERT_GT(d.samples.size(), 2u);
    std::vector<int> steps;
    for (size_t i = 1; i < d.samples.size(); ++i) steps.push_back(std::abs(d.samples[i] - d.samples[i - 1]));
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
    const int usual_largest_step = steps[steps.size() * 99 / 100];
    const int seam = std::abs(d.samples.front() - d.samples.back());
    EXPECT_LE(seam, usual_largest_step);
  }
}

TEST(Sounds, NoTwoFilesAreTheSame) {
  std::map<std::vector<uint8_t>, std::string> seen;
  for (const SoundFile& s : kSounds) {
    const auto [at, inserted] = seen.emplace(file_bytes(s.name), s.name);
    EXPECT_TRUE(inserted) << s.name << " repeats " << at->second;
  }
}

}  // namespace
}  // namespace fleet
