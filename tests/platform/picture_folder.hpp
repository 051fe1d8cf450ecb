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

namespace fleet::testing {

class PictureFolder : public ::testing::Test {
 protected:
  std::filesystem::path root = std::filesystem::temp_directory_path() /
                               ("fleet_images_" + std::to_string(::getpid()) + "_" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::path data = root / "data";
  HeadlessBackend backend;
  std::unique_ptr<Platform> platform;

  void SetUp() override {
    std::filesystem::create_directories(data);
    platform = std::make_unique<Platform>(backend, data);
  }
  void TearDown() override {
    platform.reset();
    std::filesystem::remove_all(root);
  }
  void write(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  Platform& p() { return *platform; }
};

}  // namespace fleet::testing
