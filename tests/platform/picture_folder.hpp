// A data folder of its own for each picture test, and a platform reading it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.hpp"
#include "platform/platform.hpp"
#include "scratch_folder.hpp"

namespace fleet::testing {

class PictureFolder : public ::testing::Test {
 protected:
  const ScratchFolder scratch{"images"};
  const std::filesystem::path root = scratch.path();
  const std::filesystem::path data = root / "data";
  HeadlessBackend backend;
  std::unique_ptr<Platform> platform;

  void SetUp() override {
    std::filesystem::create_directories(data);
    platform = std::make_unique<Platform>(backend, data);
  }
  void TearDown() override { platform.reset(); }
  void write(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  Platform& p() { return *platform; }

  // Loads `bytes` as picture `file` and gives what the player is told of it:
  // what follows "picture data\FILE " in the notice ("not shown: WHY",
  // "shown as far as it goes: WHY"), or "shown" when nothing is said.
  std::string told_on_load(const std::string& file, const std::vector<unsigned char>& bytes) {
    write(data / file, bytes);
    const size_t before = p().notices().size();
    const bool shown = p().load_image("data\\" + file) < -1;
    if (p().notices().size() == before) return shown ? "shown" : "no notice";
    const std::string prefix = "picture data\\" + file + " ";
    const std::string& notice = p().notices().back();
    return notice.starts_with(prefix) ? notice.substr(prefix.size()) : "another notice: " + notice;
  }
};

}  // namespace fleet::testing
