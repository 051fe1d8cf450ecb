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
};

}  // namespace fleet::testing
