// What the sound tests share: OpenAL's null output, the small sound
// fixtures, and waiting for a sound to get where it is going.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/audio_openal.hpp"

namespace fleet::testing {

// OpenAL reads its driver list when it first opens a device: no sound card is
// needed, and nothing is heard while the tests run. One for each test file,
// set as the file's statics are, before any test makes a device.
static const bool kNullDriver = [] { return setenv("ALSOFT_DRIVERS", "null", 0) == 0; }();

inline std::vector<uint8_t> sound_fixture(const std::string& name) {
  std::ifstream in(std::string(FLEET_SOURCE_DIR) + "/tests/window/fixtures/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <class Pred>
bool eventually(Pred pred, double seconds = 3.0) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return pred();
}

class OpenAlNullDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!audio_.has_device()) GTEST_SKIP() << "OpenAL's null output is not available";
  }
  OpenAlAudio audio_;
};

}  // namespace fleet::testing
