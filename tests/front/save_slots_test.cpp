// "Save & Quit" and "Continue Old Game" on the headless backend: the boxes,
// the chooser, what a save writes and what a load may change.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "e2e/json_reader.hpp"
#include "fleet/fleet.hpp"
#include "fleet/state_json.hpp"
#include "front/front.hpp"
#include "front/save_file.hpp"
#include "front/save_line_fixture.hpp"
#include "scratch_folder.hpp"
#include "test_support.hpp"

namespace fleet {
namespace {

namespace fs = std::filesystem;
using testing::HeadlessGame;
using testing::kNewGameLine;
using testing::with_field;

// A data folder of its own: the game's files linked in, the slots real files.
struct SlotFolder {
  // folder is declared before dir, so it is built first and dir can take its path.
  testing::ScratchFolder folder;
  fs::path dir = folder.path();
  // Every data file is linked except names starting with SAVE or ending in .tmp, so the only real
  // files in dir are those the test or the game writes.
  explicit SlotFolder(const std::string& name) : folder("slots_" + name) {
    for (const auto& entry : fs::directory_iterator(testing::source_data_dir())) {
      const std::string file = entry.path().filename().string();
      // Symbolic links let written() tell the game's data apart from files made during the test.
      if (!file.starts_with("SAVE") && !file.ends_with(".tmp")) fs::create_symlink(entry.path(), dir / file);
    }
  }
  // Slots are plain SAVE1, SAVE2, SAVE3 with no extension.
  fs::path slot(int n) const { return dir / ("SAVE" + std::to_string(n)); }
  // Binary mode keeps CR LF as given, and the temporary stream is closed at the end of the
  // statement, so the bytes are on disk before the game starts.
  void write(int n, const std::string& bytes) const { std::ofstream(slot(n), std::ios::binary) << bytes; }
  // nullopt tells a missing slot apart from an empty one, which the load tests handle differently.
  std::optional<std::string> contents(int n) const {
    if (!fs::exists(slot(n))) return std::nullopt;
    std::ifstream in(slot(n), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Files the game left that are not linked data: the slots, and any
  // temporary copy a save did not clean up.
  std::vector<std::string> written() const {
    // Anything that is not a link counts, including a directory standing at a slot's path.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (!entry.is_symlink()) names.push_back(entry.path().filename().string());
    }
    // Sorted so tests can compare against a fixed list whatever order the directory yields.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Holds the exit code the program ended with: 0 after a completed save, 1 after No in the error
// box.
struct Ended {
  int code;
};
// Marks a screen that asked for a key after the script ran out, meaning it was still on screen.
struct StillWaiting {};
using Outcome = std::variant<Scene, Ended, StillWaiting>;

// The constructor sets up the same game as a new game with population 6070 and home planets, so
// saving it unchanged writes kNewGameLine byte for byte; colour 11 is the accent the save box test
// checks.
struct SlotGame : HeadlessGame {
  explicit SlotGame(const fs::path& data) : HeadlessGame(data) {
    open_sounds(game);
    testing::set_new_game_values(game, 6070);
    set_home_planets(game);
    game.ui.ui_colour = 11;
  }

  // Runs one screen with these keys until it hands over, the program ends,
  // or it asks for a key with none left.
  Outcome run(Scene (*screen)(Game&), std::string_view keys) {
    // Each run gets its own script and stop setting, so one run's leftover keys never reach the
    // next.
    backend.set_script(parse_key_script(keys));
    backend.set_stop_after_idle_asks(1);
    try {
      // A screen that hands over returns its next Scene, which becomes the first alternative of
      // Outcome.
      return screen(game);
    } catch (const ProgramEnded& ended) {
      // Ending the program is thrown rather than returned, so the exit code is taken from the
      // exception.
      return Ended{ended.exit_code};
    } catch (const ScriptFinished&) {
      // Thrown when the script is used up and the screen asks for another key.
      return StillWaiting{};
    }
  }

  // The command screen a save box opens over.
  void on_command_screen() {
    // start_play draws the command screen; the sound log is cleared so sounds() lists only what
    // the box itself does.
    start_play(game);
    backend.sounds().clear_log();
  }

  // The title picture page the load box opens over, as the title screen
  // leaves it.
  void on_title_page() {
    // A 640 by 480 image as the screen mode, with the title picture put at 0,0, as the title
    // screen leaves it.
    platform.set_screen_mode(platform.create_image(640, 480));
    game.title_image = platform.load_image("data\\title.jpg");
    platform.put_image(0, 0, game.title_image);
    // Cleared so a load test's sound check sees only the stops made by the load.
    backend.sounds().clear_log();
  }

  // Each entry reads as operation, a space and the sound's name, which the tests compare as plain
  // strings.
  std::vector<std::string> sounds() {
    std::vector<std::string> out;
    for (const SoundEvent& e : backend.sounds().log()) out.push_back(e.operation + " " + e.name);
    return out;
  }
};

// The example line with another gate.
std::string with_gate(int gate) {
  // Replaces everything before the first comma, so the gate alone marks which slot was loaded.
  const std::string line = kNewGameLine;
  return std::to_string(gate) + line.substr(line.find(',')) + "\r\n";
}

// Builds one box row from a left code, the inner text and a right code, each code taken as one
// char.
std::string box_row(unsigned char left, const std::string& inner, unsigned char right) {
  return std::string(1, char(left)) + inner + std::string(1, char(right));
}
std::string top_row() { return box_row(201, std::string(33, char(205)), 187); }
std::string bottom_row() { return box_row(200, std::string(33, char(205)), 188); }
std::string text_row(const std::string& inner) { return box_row(186, inner, 186); }
// 13 blanks, "SAVE  n" and 13 blanks make 33 inner characters, the same width as the top and
// bottom rows, so every row is 35 columns wide.
std::string slot_row(int n) {
  return text_row(std::string(13, ' ') + "SAVE  " + std::to_string(n) + std::string(13, ' '));
}

// ---- the save box ----

TEST(SaveBox, IsDrawnInTheAccentColourWithAnOrangeMarker) {
  // Runs the box with no keys, so it draws and then waits; StillWaiting shows it neither saved nor
  // ended.
  SlotFolder folder("save_box");
  SlotGame s(folder.dir);
  s.on_command_screen();
  EXPECT_TRUE(std::holds_alternative<StillWaiting>(s.run(save_and_quit, "")));

  const std::string blank = text_row(std::string(33, ' '));
  const std::pair<int, std::string> rows[] = {
      {6, top_row()},
      {7, text_row(std::string(8, ' ') + "Saving & Quitting" + std::string(8, ' '))},
      {8, blank},
      {9, text_row("    Select file and hit ENTER    ")},
      {10, text_row(" (ESC will quit without saving)  ")},
      {11, blank},
      {12, slot_row(1)},
      {13, blank},
      {14, slot_row(2)},
      {15, blank},
      {16, slot_row(3)},
      {17, blank},
      {18, bottom_row()},
  };
  for (const auto& [row, text] : rows) {
    std::string shown = s.text_at(row, 23, 35);
    // Column 35 is index 12 of a row starting at column 23; the marker is checked on its own
    // below, so its cell is blanked here to compare the rest.
    if (row == 12) shown[12] = ' ';  // the marker stands in the blanks before "SAVE  1"
    EXPECT_EQ(shown, text) << "row " << row;
    EXPECT_EQ(s.fg_at(row, 23), 11) << "row " << row;
  }
  // The marker is code 16 in colour 5, not the accent 11 the frame and text use.
  EXPECT_EQ(s.text_at(12, 35, 1), std::string(1, char(16)));
  EXPECT_EQ(s.fg_at(12, 35), 5);
}

// The marker moves among three slots and wraps both ways: down from slot 3 goes to 1 and up from 1
// to 3; left, right and a typed letter leave it where it is.
TEST(SaveBox, TheMarkerWrapsAndSpaceOrEnterChooses) {
  struct Case {
    const char* keys;
    int slot;
  };
  const Case cases[] = {
      {"enter", 1},       {"space", 1},
      {"down enter", 2},  {"down down space", 3},
      {"up enter", 3},    {"down down down enter", 1},
      {"up up enter", 2}, {"left right \"x\" enter", 1},
  };
  for (const Case& c : cases) {
    SlotFolder folder("save_choose");
    SlotGame s(folder.dir);
    s.on_command_screen();
    // The trailing Enter answers the "Press any key to continue" prompt shown after the save,
    // which lets the program end.
    const Outcome out = s.run(save_and_quit, std::string(c.keys) + " enter");
    ASSERT_TRUE(std::holds_alternative<Ended>(out)) << c.keys;
    EXPECT_EQ(std::get<Ended>(out).code, 0) << c.keys;
    // Only the chosen slot is written and no temporary copy remains.
    EXPECT_EQ(folder.written(), std::vector<std::string>{"SAVE" + std::to_string(c.slot)}) << c.keys;
    EXPECT_EQ(folder.contents(c.slot), std::string(kNewGameLine) + "\r\n") << c.keys;
    EXPECT_EQ(s.row(30).substr(0, 25), "Press any key to continue");
  }
}

// One Up from slot 1 wraps to slot 3: the old cell is blanked and the marker drawn at row 16,
// which the game keeps as a float.
TEST(SaveBox, TheMarkerIsErasedWhereItLeaves) {
  SlotFolder folder("save_erase");
  SlotGame s(folder.dir);
  s.on_command_screen();
  s.run(save_and_quit, "up");
  EXPECT_EQ(s.text_at(12, 35, 1), " ");
  EXPECT_EQ(s.text_at(16, 35, 1), std::string(1, char(16)));
  EXPECT_EQ(s.game.ui.cursor_row, 16.0f);
}

// Slot 1 holds text and slot 3 raw bytes; neither may change when Esc ends the program.
TEST(SaveBox, EscEndsTheProgramWritingNothingButTheTruncationStands) {
  SlotFolder folder("save_esc");
  folder.write(1, "one\r\n");
  folder.write(3, std::string("\x01\x02\x03", 3));
  SlotGame s(folder.dir);
  Game& g = s.game;
  g.stats.food = 49.9f;
  g.stats.morale = 35.75f;
  g.stats.science = -0.5f;
  g.counts.cruiser_progress = 99.99f;
  g.crew.job_training = 512.5f;  // jobs keep their fractions
  g.rescue.obrix_met = 1;
  s.on_command_screen();
  // Down marks slot 2, Esc gives up, and Enter answers the closing prompt.
  const Outcome out = s.run(save_and_quit, "down esc enter");
  ASSERT_TRUE(std::holds_alternative<Ended>(out));
  EXPECT_EQ(folder.written(), (std::vector<std::string>{"SAVE1", "SAVE3"}));
  EXPECT_EQ(folder.contents(1), "one\r\n");
  EXPECT_EQ(folder.contents(3), std::string("\x01\x02\x03", 3));
  // The values are already truncated when Esc is pressed: 49.9 becomes 49, 99.99 becomes 99, and
  // -0.5 becomes -0, which equals 0.0f; jobs are not truncated.
  EXPECT_EQ(g.stats.food, 49.0f);
  EXPECT_EQ(g.stats.morale, 35.0f);
  EXPECT_EQ(g.stats.science, 0.0f);
  EXPECT_EQ(g.counts.cruiser_progress, 99.0f);
  EXPECT_EQ(g.crew.job_training, 512.5f);
}

// The expected line shows each edit: the name quoted with its comma, water 49 in field 7, science
// 0 in field 15, cruiser progress 28 in field 16, jobs 12.5 and .5, and the last field 1.
TEST(SaveBox, WritesTheTruncatedValuesOverTheOldGame) {
  SlotFolder folder("save_values");
  folder.write(2, "an older game\r\n");
  SlotGame s(folder.dir);
  Game& g = s.game;
  g.voyage.captain_name = "Vey, Ama";
  g.stats.water = 49.9f;
  g.stats.science = -0.25f;  // truncates to -0, written as 0
  g.counts.cruiser_progress = 28.6f;
  g.crew.job_training = 12.5f;
  g.crew.job_spies = 0.5f;
  g.rescue.lumari_joined = 1;
  s.on_command_screen();
  // Down, Enter saves slot 2 and the second Enter answers the closing prompt.
  ASSERT_TRUE(std::holds_alternative<Ended>(s.run(save_and_quit, "down enter enter")));
  EXPECT_EQ(
      folder.contents(2),
      "1,18,\"Vey, Ama\",6070,12,49,49,44,76,82,35,69,6,78,0,28,100,900,50,100,50,12.5,120,250,200,.5,800,"
      "3,8,4,10,5,9,4,4,12,12,11,5,8,11,8,1,6070,0,0,0,1\r\n");
  EXPECT_EQ(folder.written(), std::vector<std::string>{"SAVE2"});
}

// ---- a save that cannot be written ----

struct FileSizeLimit {
  // Lowers only the soft file-size limit and puts the old limits back when the object goes out of
  // scope, so later tests can write normally.
  rlimit old_limit{};
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit small = old_limit;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_limit); }
};

// The limit is set below the line's length, so the write fails part way; the old line in slot 2
// must survive whole.
TEST(SaveFailure, AFullDiskIsReportedAndTheOldGameStays) {
  SlotFolder folder("save_full");
  const std::string old_game = std::string(kNewGameLine) + "\r\n";
  folder.write(2, old_game);
  SlotGame s(folder.dir);
  s.game.voyage.captain_name = "Oru";
  s.on_command_screen();
  struct sigaction ignore {
  }, previous{};
  // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the test
  // process.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  Outcome out;
  {
    FileSizeLimit limit(40);  // the disk fills part way through the line
    // Yes in the box leads back to the save box, where Esc gives up.
    out = s.run(save_and_quit, "down enter esc enter");
  }
  // Put back after the limit is restored, so the rest of the run sees the usual signal handling.
  sigaction(SIGXFSZ, &previous, nullptr);

  ASSERT_TRUE(std::holds_alternative<Ended>(out));
  ASSERT_EQ(s.backend.error_boxes().size(), 1u);
  EXPECT_EQ(s.backend.error_boxes()[0].code, error::kDeviceIoError);
  EXPECT_EQ(folder.contents(2), old_game);
  // The partial temporary is removed, leaving only the untouched slot 2.
  EXPECT_EQ(folder.written(), std::vector<std::string>{"SAVE2"}) << "the temporary file is removed";
  EXPECT_EQ(s.row(30).substr(0, 25), "Press any key to continue");
}

// A 10-byte limit makes the save of slot 1 fail; No in the error box ends with code 1, and the old
// slot stays as it was.
TEST(SaveFailure, NoInTheErrorBoxEndsTheProgramAtOnce) {
  SlotFolder folder("save_full_no");
  folder.write(1, "kept\r\n");
  SlotGame s(folder.dir);
  s.on_command_screen();
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  Outcome out;
  {
    FileSizeLimit limit(10);
    out = s.run(save_and_quit, "enter box:no");
  }
  sigaction(SIGXFSZ, &previous, nullptr);
  ASSERT_TRUE(std::holds_alternative<Ended>(out));
  EXPECT_EQ(std::get<Ended>(out).code, 1);
  EXPECT_EQ(folder.contents(1), "kept\r\n");
  EXPECT_EQ(folder.written(), std::vector<std::string>{"SAVE1"});
}

// A folder where slot 2 should be: its save fails at the rename, after the
// whole line was written and synced, and nothing of it may stay behind.
TEST(SaveFailure, YesInTheErrorBoxShowsTheSaveBoxAgainForAnotherSlot) {
  SlotFolder folder("save_again");
  folder.write(1, "first\r\n");
  // A directory at slot 2's path makes the final rename fail after the whole line is written.
  fs::create_directory(folder.slot(2));
  const std::vector<std::string> before = {"SAVE1", "SAVE2"};
  {
    SlotGame s(folder.dir);
    s.on_command_screen();
    const Outcome out = s.run(save_and_quit, "down enter");
    // Without an Esc in the script, the save box shown again waits for a key, so the run ends as
    // StillWaiting.
    ASSERT_TRUE(std::holds_alternative<StillWaiting>(out)) << "the failed save ended the game";
    ASSERT_EQ(s.backend.error_boxes().size(), 1u);
    EXPECT_EQ(s.row(7).substr(22, 35),
              text_row(std::string(8, ' ') + "Saving & Quitting" + std::string(8, ' ')));
    EXPECT_EQ(s.row(12).substr(22, 35), slot_row(1));
    // row() counts columns from 0, so index 34 is column 35, where the marker sits beside a slot.
    EXPECT_EQ(s.row(14)[34], char(16)) << "the marker stays on the slot that failed";
    EXPECT_EQ(s.row(30).find("Press any key"), std::string::npos);
    EXPECT_EQ(folder.written(), before);
    EXPECT_EQ(folder.contents(1), "first\r\n");
    // The temporary copy from the failed save is gone and the directory is left as it was.
    EXPECT_TRUE(fs::is_directory(folder.slot(2)) && fs::is_empty(folder.slot(2)));
  }
  // Another slot takes the game, and the save ends the program as ever.
  SlotGame s(folder.dir);
  s.game.voyage.captain_name = "Tam";
  s.on_command_screen();
  // Down and Enter fail on slot 2, Yes returns to the box with the marker still there, Up moves to
  // slot 1, Enter saves, and the last Enter answers the prompt.
  const Outcome out = s.run(save_and_quit, "down enter box:yes up enter enter");
  ASSERT_TRUE(std::holds_alternative<Ended>(out));
  EXPECT_EQ(std::get<Ended>(out).code, 0);
  EXPECT_EQ(s.backend.error_boxes().size(), 1u);
  EXPECT_NE(folder.contents(1)->find("\"Tam\""), std::string::npos);
  EXPECT_EQ(folder.written(), before);
  EXPECT_TRUE(fs::is_empty(folder.slot(2)));
}

// Runs a save of slot 3 in a child process after `prepare`; returns the
// child's wait status. The child exits with 0 when the save ended the
// program after exactly one error box with `expected_error` (a failed save
// leads back to the save box, where Esc ends the program).
int save_in_child(const SlotFolder& folder, void (*prepare)(), int expected_error) {
  // Forked so that a changed user or a fatal signal touches only the child, not the test process.
  const pid_t child = fork();
  if (child == 0) {
    prepare();
    SlotGame s(folder.dir);
    s.on_command_screen();
    // Up wraps from slot 1 to slot 3 and Enter saves; after the failure, Esc quits the box and
    // Enter answers the prompt.
    const Outcome out = s.run(save_and_quit, "up enter esc enter");
    const auto& boxes = s.backend.error_boxes();
    const bool ok =
        std::holds_alternative<Ended>(out) && boxes.size() == 1 && boxes[0].code == expected_error;
    // _exit skips the child's test-framework teardown and exit handlers, so only the parent
    // reports results.
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  // The raw status lets the caller tell a normal exit from death by a signal.
  waitpid(child, &status, 0);
  return status;
}

TEST(SaveFailure, AReadOnlyDataFolderIsReportedAndTheOldGameStays) {
  SlotFolder folder("save_read_only");
  const std::string old_game = std::string(kNewGameLine) + "\r\n";
  folder.write(3, old_game);
  // Removing every write bit from the folder stops any new file, the temporary copy included, from
  // being created there.
  fs::permissions(folder.dir, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // The superuser may write anywhere: the child gives that up first.
  const int status = save_in_child(
      folder,
      [] {
        // Exits with 2 if switching to group and user 65534 fails, so the test fails instead of
        // running with full rights.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
      },
      error::kPathFileAccessError);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(folder.contents(3), old_game);
  EXPECT_EQ(folder.written(), std::vector<std::string>{"SAVE3"});
}

// The 30-byte limit lets part of the temporary line reach the disk and then kills the child with
// SIGXFSZ before the rename.
TEST(SaveFailure, AGameKilledInTheMiddleOfASaveLeavesTheOldGame) {
  SlotFolder folder("save_killed");
  const std::string old_game = std::string(kNewGameLine) + "\r\n";
  folder.write(3, old_game);
  // The file size limit kills the process (SIGXFSZ) once part of the new
  // line is on the disk.
  const int status = save_in_child(
      folder,
      [] {
        // Restores the default action so exceeding the limit ends the process instead of failing
        // the write.
        signal(SIGXFSZ, SIG_DFL);
        rlimit small{};
        getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 30;
        setrlimit(RLIMIT_FSIZE, &small);
      },
      0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child was not killed";
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_EQ(folder.contents(3), old_game);
  // The old game still loads.
  const SlotReading back = read_save_slot(*folder.contents(3));
  EXPECT_TRUE(back.record);
}

// The child of save_in_child is killed by the file size limit once part of
// the new line is on the disk.
void die_part_way_through_the_save() {
  // The same steps as the lambda above, kept as a plain function so save_in_child can take it as a
  // pointer.
  signal(SIGXFSZ, SIG_DFL);
  rlimit small{};
  getrlimit(RLIMIT_FSIZE, &small);
  small.rlim_cur = 30;
  setrlimit(RLIMIT_FSIZE, &small);
}

// Accepts only ".SAVE<slot>." followed by exactly ten more characters ending in ".tmp", i.e. six
// characters before ".tmp"; for slot 3 a name is 8 + 10 = 18 characters long.
bool is_slot_temporary(const std::string& name, int slot) {
  const std::string prefix = ".SAVE" + std::to_string(slot) + ".";
  return name.size() == prefix.size() + 10 && name.starts_with(prefix) && name.ends_with(".tmp");
}

TEST(SaveTemporaries, CopiesLeftByKilledSavesGoAtTheNextSaveAndAtStartUp) {
  SlotFolder folder("stale_copies");
  const std::string old_game = std::string(kNewGameLine) + "\r\n";
  folder.write(3, old_game);
  // Files that are no save's copies stay whatever happens.
  for (const char* name : {".SAVE3.tmp", "SAVE3.bak", ".SAVE4.abcdef.tmp", ".ZETH.DAT.abcdef.tmp"})
    std::ofstream(folder.dir / name) << "mine";
  // Sorted as written() sorts, names starting with a dot coming before those starting with S;
  // these five must remain after every save and start-up.
  const std::vector<std::string> others = {".SAVE3.tmp", ".SAVE4.abcdef.tmp", ".ZETH.DAT.abcdef.tmp", "SAVE3",
                                           "SAVE3.bak"};
  auto copies = [&folder] {
    std::vector<std::string> names;
    for (const std::string& name : folder.written())
      if (is_slot_temporary(name, 3)) names.push_back(name);
    return names;
  };
  // Each killed save leaves its copy, and clears the one before: they no
  // longer pile up.
  auto kill_a_save = [&] {
    const int status = save_in_child(folder, die_part_way_through_the_save, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(copies().size(), 1u);
    EXPECT_EQ(folder.contents(3), old_game);
  };

  kill_a_save();
  const std::vector<std::string> first = copies();
  kill_a_save();
  // The second kill's copy differs from the first, so the first copy was removed and a new one
  // made rather than both kept.
  EXPECT_NE(copies(), first);
  {
    // A save into another slot that completes clears them.
    SlotGame s(folder.dir);
    s.on_command_screen();
    // Enter saves slot 1 and the second Enter answers the prompt; only slot 3's copies exist, so a
    // completed save clears copies belonging to other slots.
    ASSERT_TRUE(std::holds_alternative<Ended>(s.run(save_and_quit, "enter enter")));
    EXPECT_TRUE(s.backend.error_boxes().empty());
  }
  EXPECT_TRUE(copies().empty());
  std::vector<std::string> with_slot_1 = others;
  // SAVE1 goes at index 3 to keep the list sorted: after the three dotted names and before SAVE3.
  with_slot_1.insert(with_slot_1.begin() + 3, "SAVE1");
  EXPECT_EQ(folder.written(), with_slot_1);

  kill_a_save();
  {
    // The next run clears them as it starts.
    SlotGame s(folder.dir);
    // Only start-up is run, no save, so the cleared copy shows that start-up removes them itself.
    program_start(s.game);
    EXPECT_TRUE(s.backend.error_boxes().empty());
  }
  EXPECT_TRUE(copies().empty());
  EXPECT_EQ(folder.written(), with_slot_1);
  EXPECT_EQ(folder.contents(3), old_game);
}

// Slot 2 is saved over with mode 0644 and slot 3 is new under umask 027: the old file keeps 0644
// and the new one gets 0666 with the 027 bits removed, which is 0640.
TEST(SaveBox, ASaveKeepsTheSlotsModeAndANewSlotTakesTheUmasks) {
  SlotFolder folder("save_mode");
  folder.write(2, std::string(kNewGameLine) + "\r\n");
  fs::permissions(folder.slot(2), fs::perms(0644));
  // umask returns the previous mask, which is restored once both saves are done.
  const mode_t previous = umask(027);
  // Down saves slot 2 and Up wraps to slot 3; each run uses its own game on the same folder.
  for (const char* keys : {"down enter enter", "up enter enter"}) {
    SlotGame s(folder.dir);
    s.game.voyage.captain_name = "Ilse";
    s.on_command_screen();
    ASSERT_TRUE(std::holds_alternative<Ended>(s.run(save_and_quit, keys)));
  }
  umask(previous);
  EXPECT_NE(folder.contents(2)->find("Ilse"), std::string::npos);
  EXPECT_EQ(fs::status(folder.slot(2)).permissions() & fs::perms::all, fs::perms(0644));
  EXPECT_NE(folder.contents(3)->find("Ilse"), std::string::npos);
  EXPECT_EQ(fs::status(folder.slot(3)).permissions() & fs::perms::all, fs::perms(0640));
}

// ---- the load box ----

TEST(LoadBox, IsDrawnOverTheTitlePicture) {
  // The load box takes rows 19 to 28 at column 23, below where the save box sits, and has no Esc
  // line.
  SlotFolder folder("load_box");
  SlotGame s(folder.dir);
  s.on_title_page();
  EXPECT_TRUE(std::holds_alternative<StillWaiting>(s.run(load_game, "")));
  const std::string blank = text_row(std::string(33, ' '));
  const std::pair<int, std::string> rows[] = {
      {19, top_row()},
      {20, text_row(std::string(12, ' ') + "Load Game" + std::string(12, ' '))},
      {21, text_row("    Select file and hit ENTER    ")},
      {22, blank},
      {23, slot_row(1)},
      {24, blank},
      {25, slot_row(2)},
      {26, blank},
      {27, slot_row(3)},
      {28, bottom_row()},
  };
  for (const auto& [row, text] : rows) {
    std::string shown = s.text_at(row, 23, 35);
    if (row == 23) shown[12] = ' ';
    EXPECT_EQ(shown, text) << "row " << row;
  }
  EXPECT_EQ(s.text_at(23, 35, 1), std::string(1, char(16)));
  // The box is drawn on the title's picture page, not on the text page.
  EXPECT_FALSE(s.platform.sixteen_colour_shown());
}

TEST(LoadBox, TheMarkerWrapsAndSpaceOrEnterChooses) {
  struct Case {
    const char* keys;
    int slot;
  };
  const Case cases[] = {
      {"enter", 1}, {"space", 1}, {"down enter", 2}, {"up enter", 3}, {"down down down space", 1},
  };
  for (const Case& c : cases) {
    SlotFolder folder("load_choose");
    // Slot n holds gate n + 10, so the loaded gate tells which slot was read.
    for (int n = 1; n <= 3; ++n) folder.write(n, with_gate(n + 10));
    SlotGame s(folder.dir);
    s.on_title_page();
    const Outcome out = s.run(load_game, c.keys);
    ASSERT_TRUE(std::holds_alternative<Scene>(out)) << c.keys;
    EXPECT_EQ(std::get<Scene>(out), Scene::StartPlay) << c.keys;
    EXPECT_EQ(s.game.voyage.gate, c.slot + 10) << c.keys;
  }
}

// Everything a load may change: the 48 saved values, `game_loaded`, and
// the chooser's own marker row and confirm count.
bool changed_by_a_load(const std::string& key) {
  // Keys in the state dump that a load may change; every other key must be the same before and
  // after.
  static const std::vector<std::string> keys = {"gate",
                                                "enemy_approach",
                                                "captain_name",
                                                "population",
                                                "cruisers",
                                                "food",
                                                "water",
                                                "fuel",
                                                "minerals",
                                                "fleet_condition",
                                                "morale",
                                                "biohealth",
                                                "skills",
                                                "law_order",
                                                "science",
                                                "cruiser_progress",
                                                "job_hydroponics",
                                                "job_recycling",
                                                "job_fleet_repair",
                                                "job_cruiser_build",
                                                "job_medicine",
                                                "job_training",
                                                "job_policing",
                                                "job_entertainer",
                                                "job_navigation",
                                                "job_spies",
                                                "job_research",
                                                "planet_radius",
                                                "planet_colour",
                                                "population_ever",
                                                "teveli_returned",
                                                "obrix_met",
                                                "quastrin_met",
                                                "lumari_joined",
                                                "game_loaded",
                                                "cursor_row",
                                                "confirm_count"};
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// A game in the middle of things: values that no slot holds are set too,
// so a load that touched them would show.
void play_a_while(Game& g) {
  // Sets values kept in no slot, planets 9 and 10 among them, so any load that touched them would
  // show in the state comparison.
  g.voyage.captain_name = "Ilse";
  g.voyage.enemy_cruisers = 3;
  g.voyage.harvest_cruisers = 2;
  g.voyage.from_menu_exit = 1;
  g.planets.planet_radius[9] = 7;
  g.planets.planet_colour[10] = 13;
  g.triggers.event_roll = 42;
  g.counts.population_before_turn = 5999;
  g.danger_music_on = 1;
  g.report.hull_change = -2.5f;
  g.gains.gain_fuel = 4;
  g.combat.enemy_kills = 9;
  g.systems.system_yield[1] = "Low";
}

TEST(LoadGame, AWholeSlotSetsTheSavedValuesAndNothingElse) {
  SlotFolder folder("load_whole");
  // Values differ from the fixture's but stay in range: population 4012 is below 6020 ever aboard,
  // and training 510 is allowed where the cruiser-build cap of 500 would not be.
  const std::string line =
      "37,12,\"Smith, John\",4012,7,101,53,44,76,82,35,69,6,78,5,28,100,900,50,100,50,510,120,250,200,990,"
      "800,2,1,3,4,5,6,7,8,9,10,11,12,13,14,13,15,6020,1,0,1,0\r\n";
  folder.write(2, line);
  SlotGame s(folder.dir);
  play_a_while(s.game);
  s.on_title_page();
  // Taken after the title page is drawn, so only the load itself can explain a difference.
  const std::string before = state_json(s.game);

  const Outcome out = s.run(load_game, "down enter");
  ASSERT_TRUE(std::holds_alternative<Scene>(out));
  EXPECT_EQ(std::get<Scene>(out), Scene::StartPlay);

  const Game& g = s.game;
  // Writing the loaded game back gives the file's bytes, so every one of the 48 values landed
  // where it came from.
  EXPECT_EQ(format_save_line(save_record_of(g)) + "\r\n", line);
  EXPECT_EQ(g.voyage.captain_name, "Smith, John");
  EXPECT_EQ(g.stats.food, 101.0f);
  EXPECT_EQ(g.crew.job_training, 510.0f);
  EXPECT_EQ(g.game_loaded, 1.0f);
  EXPECT_TRUE(s.backend.error_boxes().empty());

  const auto old_state = testing::parse_state(before);
  const auto new_state = testing::parse_state(state_json(g));
  // Keys outside the load list must be unchanged, including every value set by play_a_while.
  for (const auto& [key, value] : old_state.items()) {
    if (changed_by_a_load(key)) continue;
    EXPECT_EQ(new_state.at(key), value) << key;
  }

  // Planets 9 and 10 are not in the file.
  EXPECT_EQ(g.planets.planet_radius[9], 7);
  EXPECT_EQ(g.planets.planet_colour[10], 13);

  // The title's music and voice stop.
  EXPECT_EQ(s.sounds(), (std::vector<std::string>{"stop data\\m_title.ogg", "stop data\\intro.ogg"}));
}

// Slot 1 always holds a good game with gate 5, so each case also checks that the chooser can still
// load after a bad slot.
TEST(LoadGame, ASlotThatCannotBeLoadedChangesNothingAndSaysSo) {
  const std::string good = with_gate(5);
  struct Case {
    const char* what;
    std::optional<std::string> bytes;  // nullopt: no file at all
    const char* message;
  };
  const std::string line = kNewGameLine;
  const Case cases[] = {
      {"missing", std::nullopt, "SAVE  2 is empty"},
      {"empty", "", "SAVE  2 is empty"},
      {"47 fields", line.substr(0, line.rfind(',')) + "\r\n", "SAVE  2 is damaged"},
      {"49 fields", line + ",1\r\n", "SAVE  2 is damaged"},
      {"gate 0", "0" + line.substr(1) + "\r\n", "SAVE  2 is damaged"},
      {"population 40000", "1,18,\"\",40000" + line.substr(12) + "\r\n", "SAVE  2 is damaged"},
      {"text in a number", "1,18,\"\",6070,12,lots" + line.substr(17) + "\r\n", "SAVE  2 is damaged"},
      {"binary garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "SAVE  2 is damaged"},
      // Values that no game reaches, which overflowed in play once loaded.
      {"population -32768", with_field(4, "-32768"), "SAVE  2 is damaged"},
      {"ever aboard -32768", with_field(44, "-32768"), "SAVE  2 is damaged"},
      {"ever aboard 32767", with_field(44, "32767"), "SAVE  2 is damaged"},
      {"hydroponics 3.4e38", with_field(17, "3.4e38"), "SAVE  2 is damaged"},
      {"research 1e9", with_field(27, "1e9"), "SAVE  2 is damaged"},
      {"far too long", std::string(100000, '1'), "SAVE  2 is damaged"},
  };
  for (const Case& c : cases) {
    SlotFolder folder("load_bad");
    // Slot 2 is written only when the case has bytes; otherwise its file does not exist.
    if (c.bytes) folder.write(2, *c.bytes);
    folder.write(1, good);
    SlotGame s(folder.dir);
    play_a_while(s.game);
    s.on_title_page();
    const std::string before = state_json(s.game);

    const Outcome out = s.run(load_game, "down enter");
    EXPECT_TRUE(std::holds_alternative<StillWaiting>(out)) << c.what << ": still in the chooser";
    // The message is centred in 33 columns from column 24: "SAVE  2 is empty" has 16 characters,
    // so 8 blanks go before and 9 after; the 18-character damaged message gets 7 and 8.
    EXPECT_EQ(s.text_at(22, 24, 33), std::string((33 - std::string(c.message).size()) / 2, ' ') + c.message +
                                         std::string((34 - std::string(c.message).size()) / 2, ' '))
        << c.what;
    EXPECT_EQ(s.text_at(25, 35, 1), std::string(1, char(16))) << c.what << ": the marker stays on the slot";
    EXPECT_TRUE(s.backend.error_boxes().empty()) << c.what;
    EXPECT_TRUE(s.platform.errors().empty()) << c.what;
    const auto after = testing::parse_state(state_json(s.game));
    const auto was = testing::parse_state(before);
    for (const auto& [key, value] : was.items()) {
      // These two are the chooser's own marker row and confirm count, which it changes while
      // running.
      if (key == "cursor_row" || key == "confirm_count") continue;
      EXPECT_EQ(after.at(key), value) << c.what << ": " << key;
    }
    EXPECT_EQ(s.game.voyage.captain_name, "Ilse") << c.what;
    EXPECT_EQ(s.game.game_loaded, 0.0f) << c.what;
    EXPECT_TRUE(s.sounds().empty()) << c.what;

    // The chooser goes on: another slot can be chosen after the bad one.
    const Outcome next = s.run(load_game, "down enter up enter");
    ASSERT_TRUE(std::holds_alternative<Scene>(next)) << c.what;
    EXPECT_EQ(s.game.voyage.gate, 5) << c.what;
  }
}

// Esc returns Title without loading and without stopping the title's sounds.
TEST(LoadGame, EscGoesBackToTheTitle) {
  SlotFolder folder("load_esc");
  SlotGame s(folder.dir);
  s.on_title_page();
  const Outcome out = s.run(load_game, "down esc");
  ASSERT_TRUE(std::holds_alternative<Scene>(out));
  EXPECT_EQ(std::get<Scene>(out), Scene::Title);
  EXPECT_EQ(s.game.game_loaded, 0.0f);
  EXPECT_TRUE(s.sounds().empty());
}

// A load does not replace the accent colour: 13, set before loading, is still used when play
// starts and draws the frame.
TEST(LoadGame, TheAccentColourStaysTheOneChosenAtStartUp) {
  SlotFolder folder("load_colour");
  folder.write(3, with_gate(12));
  SlotGame s(folder.dir);
  s.game.ui.ui_colour = 13;
  s.on_title_page();
  // Up wraps to slot 3 and Space chooses it.
  ASSERT_TRUE(std::holds_alternative<Scene>(s.run(load_game, "up space")));
  start_play(s.game);
  EXPECT_EQ(s.game.ui.ui_colour, 13);
  EXPECT_TRUE(s.platform.sixteen_colour_shown());
  // The screen frame is drawn in it.
  EXPECT_EQ(s.fg_at(23, 13), 13);
}

// ---- a save and a load in one run of the game's own screens ----

TEST(SaveAndLoad, NamesAsTheNameEntryTakesThemComeBackWhole) {
  // Round-trips names through the name entry, a save and a load in separate games on the same
  // folder.
  struct Case {
    const char* typed;  // as the player types it
    const char* name;   // what the entry keeps
  };
  const Case cases[] = {
      {"\"Smith, John, 3rd\"", "Smith, John, 3rd"},
      {"Ka\"ra", "Kara"},  // a quote after the first character is refused
      {"\"O'Neill\"", "O'Neill"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SlotFolder folder("name_round_trip");
    SlotGame s(folder.dir);
    // Typed key by key: a script's "typed text" cannot hold a double quote.
    std::vector<ScriptToken> keys;
    // Each character is queued as one key, quotes included, followed by Enter.
    for (const char ch : std::string(c.typed)) keys.push_back({ScriptToken::Kind::Key, std::string(1, ch)});
    keys.push_back({ScriptToken::Kind::Key, kKeyEnter});
    s.backend.set_script(keys);
    s.backend.set_stop_after_idle_asks(1);
    // The name comes from the entry as typed, so the save holds exactly what the entry keeps, e.g.
    // "Ka\"ra" becomes Kara.
    s.game.voyage.captain_name = s.platform.input_line_name();
    ASSERT_EQ(s.game.voyage.captain_name, c.name) << c.typed;
    s.on_command_screen();
    // Enter saves slot 1 and the second Enter answers the closing prompt.
    ASSERT_TRUE(std::holds_alternative<Ended>(s.run(save_and_quit, "enter enter"))) << c.typed;

    // A second game reads the file the first one wrote, so nothing from the first game's memory
    // can stand in for the load.
    SlotGame t(folder.dir);
    t.on_title_page();
    ASSERT_TRUE(std::holds_alternative<Scene>(t.run(load_game, "enter"))) << c.typed;
    EXPECT_EQ(t.game.voyage.captain_name, c.name) << c.typed;
    // Comparing whole records shows that saving and loading changed none of the 48 values, not
    // only the name.
    EXPECT_EQ(save_record_of(t.game), save_record_of(s.game)) << c.typed;
  }
}

}  // namespace
}  // namespace fleet
