// End to end: the title picture replaced by a file built against the
// decoders. Each once crashed the program, hung it, or stalled every showing
// of the title; now the title is shown without its picture (or with it),
// the picture is named once on standard error, and the run ends normally.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/runner_support.hpp"
#include "platform/data_read.hpp"
#include "platform/hostile_pictures.hpp"
#include "test_support.hpp"

namespace fleet {
namespace {

namespace fs = std::filesystem;
using namespace fleet::testing;

TEST(HostileTitleRunner, TheTitleIsShownWithoutAPictureItCannotUse) {
  struct Case {
    const char* name;
    Bytes title;
    const char* told;  // nullptr: the picture is shown
  };
  const Bytes black = deflate_rows(480, [](size_t, Bytes& row) { row.assign(1 + 640 * 3, 0); });
  const Case cases[] = {
      {"ppm16", sixteen_bit_ppm(), "not a PNG, JPEG or BMP picture"},
      {"cut_hdr", cut_radiance_hdr(), "not a PNG, JPEG or BMP picture"},
      {"scan_bomb", scan_bomb(kDataFileCap), "it has more than 100 scans"},
      {"icc_bomb", icc_bomb(png_from(640, 480, 8, 2, false, black), kDataFileCap), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchFolder scratch = fresh_dir(std::string("hostile_title_") + c.name);
    const fs::path& dir = scratch.path();
    const fs::path data = dir / "data";
    fs::create_directories(data);
    for (const auto& entry : fs::directory_iterator(source_data_dir())) {
      const std::string name = entry.path().filename().string();
      if (!name.starts_with("SAVE") && !name.ends_with(".tmp") && name != "title.jpg")
        fs::create_symlink(entry.path(), data / name);
    }
    std::ofstream(data / "title.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(c.title.data()), std::streamsize(c.title.size()));

    // The accent colour, then the title waits.
    const RunnerRun run = run_runner(dir, {"--clock", "36000", "--data", data.string(), "--keys", "space"});
    const std::string said = read_file(run.file("stderr"));
    EXPECT_EQ(run.exit_code, 0) << said;
    const std::vector<std::string> expected =
        c.told ? std::vector<std::string>{std::string("last-fleet: picture data\\title.jpg not shown: ") +
                                          c.told}
               : std::vector<std::string>{};
    EXPECT_EQ(lines_of(said), expected);
  }
}

}  // namespace
}  // namespace fleet
