// The desktop game when a data file takes its decoder down: sounds that
// hang libvorbis or stall the music, and a music decoder killed from
// outside. The game stays alive, names the file, answers its keys and ends
// when its window closes.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hostile_sounds.hpp"
#include "ogg_pages.hpp"
#include "scratch_folder.hpp"
#include "window/audio_support.hpp"
#include "x_session.hpp"

namespace fleet {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testing::CraftedBook;
using testing::CraftedStream;
using testing::OggPage;

using testing::eventually;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_bytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A codebook of no dimensions whose lookup is of type 1: libvorbis counts
// such a lookup's values by its dimensions, and with none it counts for
// ever once the decoder is set up. (These builders are not inlined into
// the test: GCC 12 then warns, wrongly, of the stream's default codebook.)
[[gnu::noinline]] std::vector<uint8_t> sound_that_hangs_its_decoder() {
  CraftedStream s;
  s.books.push_back(CraftedBook{4, 0, 1});
  return testing::crafted_ogg_vorbis(s);
}

// 64 samples behind `empty` pages that hold no packet: a loop that read
// every page again on each pass would fall far behind the music.
[[gnu::noinline]] std::vector<uint8_t> sound_behind_empty_pages(std::size_t empty) {
  std::vector<uint8_t> bytes =
      testing::with_last_granule(testing::crafted_ogg_vorbis(testing::crafted_silence(1, 8000, 0.05)), 64);
  const std::vector<OggPage> pages = testing::ogg_pages(bytes);
  const std::size_t headers_end = pages.at(1).end;
  std::vector<uint8_t> out(bytes.begin(), bytes.begin() + std::ptrdiff_t(headers_end));
  uint32_t sequence = 2;
  const auto put_sequence = [](std::vector<uint8_t>& b, std::size_t at, uint32_t n) {
    for (int i = 0; i < 4; ++i) b[at + 18 + std::size_t(i)] = uint8_t(n >> (8 * i));
  };
  std::vector<uint8_t> blank(bytes.begin() + std::ptrdiff_t(pages[0].at),
                             bytes.begin() + std::ptrdiff_t(pages[0].at + 27));
  blank[5] = 0;                                                  // neither first nor last
  for (int i = 0; i < 8; ++i) blank[6 + std::size_t(i)] = 0xFF;  // no packet ends here
  blank[26] = 0;                                                 // no segments
  for (std::size_t n = 0; n < empty; ++n) {
    put_sequence(blank, 0, sequence++);
    const std::size_t at = out.size();
    out.insert(out.end(), blank.begin(), blank.end());
    testing::reseal(out, OggPage{at, at + 27, at + 27});
  }
  for (std::size_t p = 2; p < pages.size(); ++p) {
    const std::size_t at = out.size();
    out.insert(out.end(), bytes.begin() + std::ptrdiff_t(pages[p].at),
               bytes.begin() + std::ptrdiff_t(pages[p].end));
    put_sequence(out, at, sequence++);
    testing::reseal(out, OggPage{at, at + (pages[p].body - pages[p].at), out.size()});
  }
  return out;
}

// The decoder children of the game, alive or not yet reaped.
std::vector<pid_t> decoder_children(pid_t game) {
  std::vector<pid_t> found;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(game) + "/task")) {
    std::ifstream list(task.path() / "children");
    for (pid_t pid; list >> pid;)
      if (read_text("/proc/" + std::to_string(pid) + "/cmdline").find("--fleet-decoder-child") !=
          std::string::npos)
        found.push_back(pid);
  }
  return found;
}

// A copy of the data folder with some files replaced.
struct GameFolder {
  explicit GameFolder(const char* name,
                      const std::vector<std::pair<std::string, std::vector<uint8_t>>>& replaced)
      : scratch(name) {
    fs::create_directories(data());
    for (const auto& entry : fs::directory_iterator(FLEET_DATA_DIR)) {
      const std::string file = entry.path().filename().string();
      if (file.starts_with("SAVE")) continue;
      bool replace = false;
      for (const auto& [name, bytes] : replaced) replace = replace || name == file;
      if (!replace) fs::create_symlink(entry.path(), data() / file);
    }
    for (const auto& [name, bytes] : replaced) write_bytes(data() / name, bytes);
  }
  fs::path data() const { return scratch.path() / "data"; }
  fs::path log() const { return scratch.path() / "last-fleet.log"; }
  testing::ScratchFolder scratch;
};

// Starts the game on its title and checks it answers a key by changing
// what it shows, then closes its window and checks it ends.
class DesktopGameRun {
 public:
  DesktopGameRun(const GameFolder& folder, const xtest::Xvfb& x)
      : x_(x),
        xc_(x.display()),
        game_({std::string(FLEET_BINARY_DIR) + "/last-fleet"},
              {"DISPLAY=" + x.display(), "ALSOFT_DRIVERS=null", "ASAN_OPTIONS=detect_leaks=0",
               "FLEET_DATA=" + folder.data().string()},
              FLEET_BINARY_DIR, folder.log().string()) {
    window_ = xtest::find_window(x.display(), "The Last Fleet", 30);
  }
  bool started() { return window_ && game_.running(); }
  pid_t pid() const { return game_.pid(); }

  // A key changes the screen: the game is not stuck.
  bool answers(const char* key) {
    xtest::Screenshot before;
    // Still for a moment: nothing moves on its own on the title.
    eventually(
        [&] {
          const xtest::Screenshot a = xc_.screenshot();
          std::this_thread::sleep_for(200ms);
          before = xc_.screenshot();
          return a.rgb == before.rgb;
        },
        10);
    xtest::run(x_.display(), {"xdotool", "key", key});
    return eventually([&] { return xc_.screenshot().rgb != before.rgb; }, 20);
  }

  std::optional<int> close() {
    xc_.close_window(window_);
    return game_.wait_exit(15);
  }

 private:
  const xtest::Xvfb& x_;
  xtest::XConnection xc_;
  xtest::ChildProcess game_;
  unsigned long window_ = 0;
};

TEST(DecoderChildren, HostileSoundsNeitherEndNorFreezeTheGame) {
  std::string missing;
  if (!xtest::have_tools(missing)) GTEST_SKIP() << missing << " is not installed";
  const std::vector<uint8_t> hangs = sound_that_hangs_its_decoder();
  struct Case {
    const char* what;
    std::vector<uint8_t> title_music;
    bool named;  // refused by a header check or by its decoder's end; else it plays on
  };
  const Case cases[] = {
      {"the title music hangs its decoder", hangs, true},
      {"the title music would stall its decoder", sound_behind_empty_pages(290000), false},
  };
  xtest::Xvfb x(800, 480);
  if (!x.ok()) GTEST_SKIP() << x.error();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A sound decoded whole at start-up hangs its decoder too.
    const GameFolder folder("hostile-sounds", {{"attack1.ogg", hangs}, {"m_title.ogg", c.title_music}});
    DesktopGameRun game(folder, x);
    ASSERT_TRUE(game.started()) << read_text(folder.log());
    const auto named = [&](const std::string& file) {
      return eventually(
          [&] { return read_text(folder.log()).find("sound data\\" + file + " ") != std::string::npos; }, 20);
    };
    // The title, and its music.
    EXPECT_TRUE(game.answers("space")) << read_text(folder.log());
    EXPECT_TRUE(named("attack1.ogg")) << read_text(folder.log());
    if (c.named) {
      EXPECT_TRUE(named("m_title.ogg")) << read_text(folder.log());
    }
    EXPECT_TRUE(game.answers("Down")) << read_text(folder.log());
    const auto status = game.close();
    ASSERT_TRUE(status.has_value()) << "closing the window did not end the game";
    EXPECT_EQ(*status, 0);
  }
}

TEST(DecoderChildren, TheMusicsDecoderKilledStopsTheMusicAlone) {
  std::string missing;
  if (!xtest::have_tools(missing)) GTEST_SKIP() << missing << " is not installed";
  const GameFolder folder("music-killed", {});
  xtest::Xvfb x(800, 480);
  if (!x.ok()) GTEST_SKIP() << x.error();
  DesktopGameRun game(folder, x);
  ASSERT_TRUE(game.started()) << read_text(folder.log());
  // The title plays its music. Start-up's children end once its work is
  // done; the music's live while it plays.
  EXPECT_TRUE(game.answers("space")) << read_text(folder.log());
  std::this_thread::sleep_for(3s);
  const std::vector<pid_t> children = decoder_children(game.pid());
  ASSERT_FALSE(children.empty());
  for (pid_t child : children) kill(child, SIGKILL);
  EXPECT_TRUE(eventually(
      [&] {
        return read_text(folder.log()).find("stopped: its decoder ended on it (SIGKILL)") !=
               std::string::npos;
      },
      20))
      << read_text(folder.log());
  EXPECT_TRUE(game.answers("Down")) << read_text(folder.log());
  const auto status = game.close();
  ASSERT_TRUE(status.has_value()) << "closing the window did not end the game";
  EXPECT_EQ(*status, 0);
}

}  // namespace
}  // namespace fleet
