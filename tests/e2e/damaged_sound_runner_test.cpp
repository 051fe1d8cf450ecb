// End to end: a data folder whose sounds are damaged. A damaged comment
// header used to end the program before its first screen; now the run
// starts, names each sound it goes on without once, and plays everything
// else exactly as with the game's own files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/runner_support.hpp"
#include "ogg_pages.hpp"
#include "test_support.hpp"

namespace fleet {
namespace {

namespace fs = std::filesystem;
using namespace fleet::testing;

std::vector<uint8_t> shipped(const std::string& name) {
  std::ifstream in(source_data_dir() / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Damage {
  const char* file;
  const char* in_log;  // the sound's name in the runner's sound log
  std::vector<uint8_t> bytes;
  const char* problem;
};

TEST(DamagedSoundRunner, EachDamagedSoundIsNamedOnceAndTheRestPlayAsBefore) {
  const Damage damages[] = {
      {"zeth1.ogg", "snd_zeth1", with_page_field(shipped("zeth1.ogg"), 1, kCommentVendorLength, 0xFFFFFFFEu),
       "its Vorbis headers are damaged"},
      {"cmnd02.ogg", "snd_cmnd02",
       with_page_field(shipped("cmnd02.ogg"), 1, comment_count_offset(shipped("cmnd02.ogg")), 0x10000000u),
       "its Vorbis headers are damaged"},
      {"m_title.ogg", "mus_title", with_page_field(shipped("m_title.ogg"), 0, kIdRate, 400000),
       "it declares 400000 samples a second, outside 1 to 384000"},
      {"cmnd01.ogg", "snd_cmnd01", {'n', 'o', 'i', 's', 'e'}, "not an Ogg Vorbis sound"},
  };
  const ScratchFolder scratch = fresh_dir("damaged_sound");
  const fs::path& dir = scratch.path();
  const fs::path data = linked_data_folder(dir);
  for (const Damage& d : damages) {
    fs::remove(data / d.file);
    std::ofstream(data / d.file, std::ios::binary)
        .write(reinterpret_cast<const char*>(d.bytes.data()), std::streamsize(d.bytes.size()));
  }

  // The accent colour, then the title screen with its music waits.
  const std::string keys = "space";
  const RunnerRun damaged = run_runner(dir, {"--clock", "36000", "--data", data.string(), "--keys", keys,
                                             "--sounds", (dir / "damaged.log").string()});
  const std::string said = read_file(damaged.file("stderr"));
  const RunnerRun shipped_run = run_runner(dir, {"--clock", "36000", "--data", source_data_dir().string(),
                                                 "--keys", keys, "--sounds", (dir / "shipped.log").string()});
  ASSERT_EQ(shipped_run.exit_code, 0);
  EXPECT_EQ(damaged.exit_code, 0) << said;

  std::vector<std::string> expected_lines;
  for (const Damage& d : damages)
    expected_lines.push_back(std::string("last-fleet: sound data\\") + d.file + " not played: " + d.problem);
  std::vector<std::string> lines = lines_of(said);
  std::sort(lines.begin(), lines.end());
  std::sort(expected_lines.begin(), expected_lines.end());
  EXPECT_EQ(lines, expected_lines);

  // The game goes on in silence where a sound is missing: the log is the
  // shipped run's without the damaged sounds.
  std::vector<std::string> expected_log;
  for (const std::string& line : lines_of(read_file(dir / "shipped.log"))) {
    const bool damaged_sound = std::any_of(std::begin(damages), std::end(damages), [&](const Damage& d) {
      return line.ends_with(std::string(" ") + d.in_log);
    });
    if (!damaged_sound) expected_log.push_back(line);
  }
  EXPECT_GT(expected_log.size(), 40u);
  EXPECT_EQ(lines_of(read_file(dir / "damaged.log")), expected_log);
}

}  // namespace
}  // namespace fleet
