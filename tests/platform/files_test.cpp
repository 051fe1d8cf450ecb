// Files: the data-folder names, the field reader, failures reported once,
// what stands where a data file should be, and saves that never lose the
// previous file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include "platform/data_read.hpp"
#include "scratch_folder.hpp"
#include "test_support.hpp"
#include "voyage/voyage.hpp"

namespace fleet {
namespace {

namespace fs = std::filesystem;

class Files : public ::testing::Test {
 protected:
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::string contents(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> listing() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<int> error_codes() {
    std::vector<int> codes;
    for (const ErrorRecord& e : g_.platform.errors()) codes.push_back(e.code);
    return codes;
  }

  const testing::ScratchFolder scratch_{"files"};
  const fs::path dir_ = scratch_.path();
  testing::HeadlessGame g_{dir_};
  Platform& p_ = g_.platform;
};

TEST_F(Files, DataNamesMapInsideTheDataFolderOnly) {
  const std::pair<const char*, const char*> accepted[] = {
      {"data\\ZETH.DAT", "ZETH.DAT"}, {"data/SAVE1", "SAVE1"},        {"data\\sub\\x.ogg", "sub/x.ogg"},
      {"data\\sub/x", "sub/x"},       {"data\\..hidden", "..hidden"},
  };
  for (auto [name, inside] : accepted) EXPECT_EQ(p_.map_data_name(name), dir_ / inside) << name;

  for (const char* name : {"ZETH.DAT", "data", "data\\", "data\\\\x", "data\\.\\x", "data\\..\\x", "data\\..",
                           "data\\a\\..\\..\\x", "\\data\\x", "/etc/passwd", "..\\data\\x", "C:\\data\\x",
                           "Data\\x", "data\\x\\"})
    EXPECT_EQ(p_.map_data_name(name), std::nullopt) << name;
}

TEST_F(Files, ARefusedNameIsError52ReportedOnce) {
  p_.open_file("data\\..\\secret", 1, FileMode::Read);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(p_.read_file_text_field(1), "");
  EXPECT_EQ(error_codes(), std::vector<int>{52});
  EXPECT_EQ(p_.errors()[0].detail, "data\\..\\secret");
}

TEST_F(Files, AMissingFileIsReportedOnceNamingIt) {
  p_.open_file("data\\ZETH.DAT", 1, FileMode::Read);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(p_.read_file_text_field(1), "");
    EXPECT_EQ(p_.read_file_number_field(1), 0.0);
    EXPECT_EQ(p_.read_file_integer_field(1), 0);
  }
  EXPECT_EQ(error_codes(), std::vector<int>{53});
  ASSERT_EQ(g_.backend.error_boxes().size(), 1u);
  EXPECT_NE(g_.backend.error_boxes()[0].text.find("File not found\ndata\\ZETH.DAT"), std::string::npos);
}

TEST_F(Files, AMissingFolderIsError76) {
  p_.open_file("data\\nowhere\\SAVE1", 1, FileMode::Read);
  p_.open_file("data\\nowhere\\SAVE2", 2, FileMode::Write);
  p_.write_file_text(2, "x", true);
  p_.close_files();
  EXPECT_EQ(error_codes(), (std::vector<int>{76, 76}));
  EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
}

TEST_F(Files, UsingANumberThatIsNotOpenIsError52) {
  EXPECT_EQ(p_.read_file_text_field(1), "");
  p_.write_file_text(2, "x", false);
  write("A", "1");
  p_.open_file("data\\A", 3, FileMode::Read);
  p_.write_file_text(3, "x", false);  // open for reading only
  EXPECT_EQ(error_codes(), (std::vector<int>{52, 52, 52}));
}

TEST_F(Files, FieldsEndAtCommasAndEveryKindOfLineEnd) {
  write("F.DAT",
        "\"Sol, the home\" tail ,3 ,  1.5E+2\r\n"
        "  plain text \t ,\t-7\n"
        ".5,2D3,1e,abc,+4.25x9\r"
        "-1.5d-1,,last");
  p_.open_file("data\\F.DAT", 1, FileMode::Read);
  EXPECT_EQ(p_.read_file_text_field(1), "Sol, the home");
  EXPECT_EQ(p_.read_file_number_field(1), 3.0);
  EXPECT_EQ(p_.read_file_number_field(1), 150.0);
  EXPECT_EQ(p_.read_file_text_field(1), "plain text");
  EXPECT_EQ(p_.read_file_integer_field(1), -7);
  EXPECT_EQ(p_.read_file_number_field(1), 0.5);
  EXPECT_EQ(p_.read_file_number_field(1), 2000.0);
  EXPECT_EQ(p_.read_file_number_field(1), 1.0);   // an exponent without digits
  EXPECT_EQ(p_.read_file_number_field(1), 0.0);   // no digits at all
  EXPECT_EQ(p_.read_file_number_field(1), 4.25);  // the rest of the field is skipped
  EXPECT_EQ(p_.read_file_number_field(1), -0.15);
  EXPECT_EQ(p_.read_file_text_field(1), "");  // an empty field
  EXPECT_EQ(p_.read_file_text_field(1), "last");
  EXPECT_TRUE(p_.errors().empty());

  // Past the end: error 62 once, saying how far the reading got.
  EXPECT_EQ(p_.read_file_text_field(1), "");
  EXPECT_EQ(p_.read_file_number_field(1), 0.0);
  EXPECT_EQ(p_.read_file_text_field(1), "");
  EXPECT_EQ(error_codes(), std::vector<int>{62});
  EXPECT_EQ(p_.errors()[0].detail, "data\\F.DAT (after 13 fields)");
}

TEST_F(Files, NumbersConvertExactly) {
  const std::pair<const char*, double> cases[] = {
      {"0.35", 0.35},
      {"-.5", -0.5},
      {"1234567.0", 1234567.0},
      {"1E+07", 1e7},
      {"1.234568D+07", 12345680.0},
      {"7.", 7.0},
      {"+", 0.0},
      {"-", 0.0},
      {"  \t12 34", 12.0},
  };
  for (auto [text, value] : cases) {
    write("N", text);
    p_.open_file("data\\N", 1, FileMode::Read);
    EXPECT_EQ(p_.read_file_number_field(1), value) << text;
    p_.close_files();
  }
  EXPECT_TRUE(p_.errors().empty());
}

TEST_F(Files, IntegerFieldsRoundTiesToEvenWithin16Bits) {
  write("I", "2.5,3.5,-32768.5,32767.4,40000,-1e9,7");
  p_.open_file("data\\I", 1, FileMode::Read);
  const int16_t expected[] = {2, 4, -32768, 32767, 0, 0, 7};
  for (int16_t value : expected) EXPECT_EQ(p_.read_file_integer_field(1), value);
  EXPECT_EQ(error_codes(), (std::vector<int>{6, 6}));
  // The file's content caused them: each box names the file and the field.
  EXPECT_EQ(p_.errors()[0].detail, "data\\I field 5: 40000");
  EXPECT_EQ(p_.errors()[1].detail, "data\\I field 6: -1000000000");
}

// A folder, a FIFO, a device or a link to one where a data file should be
// counts as the file missing; a file over the cap as one that cannot be
// read. Each reader refuses it at once (a FIFO without a writer used to hang
// start-up, /dev/zero to eat memory without end, a folder to throw out of
// the sound reader) and names it once: a box for a numbered file, with a
// line on standard error that says which folder it was looked for in, and a
// line on standard error for a sound or a picture.
TEST_F(Files, OnlyRegularFilesUpToTheCapAreRead) {
  struct Case {
    const char* what;
    void (*make)(const fs::path& at, const fs::path& dir);
    int code;             // the box of a numbered file
    const char* problem;  // as the box and the line name it
    Platform::QuietRead::Status quiet;
  };
  using Quiet = Platform::QuietRead::Status;
  const Case cases[] = {
      {"a folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }, 53,
       "not a regular file", Quiet::Unreadable},
      {"a FIFO", [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, 53,
       "not a regular file", Quiet::Unreadable},
      {"a link to /dev/zero",
       [](const fs::path& at, const fs::path&) { fs::create_symlink("/dev/zero", at); }, 53,
       "not a regular file", Quiet::Unreadable},
      {"a link to a folder",
       [](const fs::path& at, const fs::path& dir) {
         fs::create_directory(dir / "elsewhere");
         fs::create_directory_symlink(dir / "elsewhere", at);
       },
       53, "not a regular file", Quiet::Unreadable},
      {"a file one byte over the cap",
       [](const fs::path& at, const fs::path&) {
         std::ofstream{at};
         fs::resize_file(at, kDataFileCap + 1);
       },
       75, "larger than 8 MiB", Quiet::TooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* name : {"ZETH.DAT", "zeth1.ogg", "title.jpg", "SAVE1"}) c.make(dir_ / name, dir_);
    HeadlessBackend backend;
    Platform platform(backend, dir_);

    platform.open_file("data\\ZETH.DAT", 1, FileMode::Read);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(platform.read_file_text_field(1), "");
    ASSERT_EQ(platform.errors().size(), 1u);
    EXPECT_EQ(platform.errors()[0].code, c.code);
    EXPECT_EQ(platform.errors()[0].detail, std::string("data\\ZETH.DAT (") + c.problem + ")");
    platform.close_files();

    EXPECT_EQ(platform.open_sound("data\\zeth1.ogg", "sync"), 0u);
    EXPECT_EQ(platform.load_image("data\\title.jpg"), -1);
    EXPECT_EQ(platform.read_file_quietly("data\\SAVE1", 4096).status, c.quiet);
    EXPECT_EQ(platform.errors().size(), 1u);  // sounds and pictures give no box
    EXPECT_EQ(
        platform.notices(),
        (std::vector<std::string>{"data folder " + fs::absolute(dir_).string() + ": ZETH.DAT: " + c.problem,
                                  std::string("sound data\\zeth1.ogg not played: ") + c.problem,
                                  std::string("picture data\\title.jpg not shown: ") + c.problem}));
  }
}

TEST_F(Files, ALinkToAFileReadsAsTheFile) {
  // The build links the whole data folder; a link inside it is as good.
  fs::create_directory(dir_ / "real");
  std::ofstream(dir_ / "real" / "Q.DAT") << "linked,1";
  fs::create_symlink(dir_ / "real" / "Q.DAT", dir_ / "Q.DAT");
  p_.open_file("data\\Q.DAT", 1, FileMode::Read);
  EXPECT_EQ(p_.read_file_text_field(1), "linked");
  EXPECT_EQ(p_.read_file_quietly("data\\Q.DAT", 100).bytes, "linked,1");
  EXPECT_TRUE(p_.errors().empty());
}

TEST_F(Files, AMissingSoundOrPictureIsNamedOnceOnStandardError) {
  ::testing::internal::CaptureStderr();
  for (int visit = 0; visit < 3; ++visit) {
    EXPECT_EQ(p_.load_image("data\\title.jpg"), -1);
    EXPECT_EQ(p_.open_sound("data\\m_title.ogg", "sync"), 0u);
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said,
            "last-fleet: picture data\\title.jpg not shown: not found\n"
            "last-fleet: sound data\\m_title.ogg not played: not found\n");
  EXPECT_TRUE(g_.backend.error_boxes().empty());
}

// Longer than a player can type: the first 255 characters are kept and the
// rest of the field is skipped, so the next field reads as it should.
TEST_F(Files, LongTextFieldsAreCutAndTheirRestSkipped) {
  const std::string quoted = std::string(200, 'B') + "," + std::string(200, 'C');
  write("L.DAT", std::string(300, 'A') + ",7\r\n" +                         // plain
                     "\"" + quoted + "\" tail,next\n" +                     // quoted, commas inside
                     std::string(250, 'E') + std::string(10, ' ') + "x," +  // cut among blanks
                     std::string(255, 'D') + " \t,end");                    // the longest kept whole
  p_.open_file("data\\L.DAT", 1, FileMode::Read);
  EXPECT_EQ(p_.read_file_text_field(1), std::string(255, 'A'));
  EXPECT_EQ(p_.read_file_integer_field(1), 7);
  EXPECT_EQ(p_.read_file_text_field(1), quoted.substr(0, 255));
  EXPECT_EQ(p_.read_file_text_field(1), "next");
  EXPECT_EQ(p_.read_file_text_field(1), std::string(250, 'E'));
  EXPECT_EQ(p_.read_file_text_field(1), std::string(255, 'D'));
  EXPECT_EQ(p_.read_file_text_field(1), "end");
  EXPECT_TRUE(p_.errors().empty());
}

// One huge line as the star systems: one box, and the first system's name
// is a name, not megabytes across the screen. At 20 MB the file is over the
// cap and not read at all; just under the cap its one field is read and cut.
TEST_F(Files, AStarCatalogueOfOneHugeLineGivesOneBoxAndAShortName) {
  struct Case {
    size_t bytes;
    int code;
    const char* detail;
    std::string first_name;
  };
  const Case cases[] = {
      {20'000'000, 75, "data\\ZETH.DAT (larger than 8 MiB)", ""},
      {kDataFileCap - 1, 62, "data\\ZETH.DAT (after 1 fields)", std::string(255, 'Z')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    write("ZETH.DAT", std::string(c.bytes, 'Z'));
    testing::HeadlessGame g(dir_);
    load_star_systems(g.game);
    EXPECT_EQ(g.game.systems.system_names[1], c.first_name);
    ASSERT_EQ(g.backend.error_boxes().size(), 1u);
    EXPECT_EQ(g.platform.errors()[0].code, c.code);
    EXPECT_EQ(g.platform.errors()[0].detail, c.detail);
  }
}

TEST_F(Files, WritingReplacesTheFileWhenClosed) {
  write("SAVE1", "old game\r\n");
  p_.open_file("data\\SAVE1", 1, FileMode::Write);
  p_.write_file_text(1, "\"Kara\",", false);
  p_.write_file_text(1, "49", true);
  EXPECT_EQ(contents("SAVE1"), "old game\r\n");  // nothing is lost before the new file is complete
  p_.close_files();
  EXPECT_EQ(contents("SAVE1"), "\"Kara\",49\r\n");
  EXPECT_EQ(listing(), std::vector<std::string>{"SAVE1"});

  p_.open_file("data\\SAVE2", 1, FileMode::Write);  // creates, even when nothing is written
  p_.close_files();
  EXPECT_EQ(contents("SAVE2"), "");
  p_.open_file("data\\SAVE1", 1, FileMode::Write);  // empties
  p_.close_files();
  EXPECT_EQ(contents("SAVE1"), "");
  EXPECT_TRUE(p_.errors().empty());
}

TEST_F(Files, AFailedSaveLeavesTheOldFile) {
  write("SAVE1", "old game\r\n");
  // A file size limit makes the disk refuse the new save part way through.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit old_limit{};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  small.rlim_cur = 64;
  setrlimit(RLIMIT_FSIZE, &small);

  p_.open_file("data\\SAVE1", 1, FileMode::Write);
  for (int i = 0; i < 20; ++i) p_.write_file_text(1, std::string(1000, 'x'), true);
  p_.close_files();

  setrlimit(RLIMIT_FSIZE, &old_limit);
  sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_EQ(error_codes(), std::vector<int>{57});
  EXPECT_EQ(p_.errors()[0].detail, "data\\SAVE1");
  EXPECT_EQ(contents("SAVE1"), "old game\r\n");
  EXPECT_EQ(listing(), std::vector<std::string>{"SAVE1"});
}

TEST_F(Files, AGameThatEndsInTheMiddleOfASaveKeepsTheOldFile) {
  write("SAVE3", "old game\r\n");
  {
    HeadlessBackend backend;
    Platform platform(backend, dir_);
    platform.open_file("data\\SAVE3", 1, FileMode::Write);
    platform.write_file_text(1, "half a", false);
  }
  EXPECT_EQ(contents("SAVE3"), "old game\r\n");
  EXPECT_EQ(listing(), std::vector<std::string>{"SAVE3"});
}

// A save cut short leaves ".NAME.XXXXXX.tmp" beside NAME; only copies of
// that name are stale temporaries of NAME.
TEST_F(Files, StaleTemporariesOfOneFileGoAndNothingElse) {
  const std::pair<const char*, bool> names[] = {
      {".SAVE1.abc123.tmp", false}, {".SAVE1.ZZzz09.tmp", false},
      {".SAVE1.000000.tmp", false}, {"SAVE1", true},
      {".SAVE2.abc123.tmp", true},  {".SAVE10.abc123.tmp", true},
      {".SAVE1.abc12.tmp", true},   {".SAVE1.abc1234.tmp", true},
      {".SAVE1.abc-12.tmp", true},  {".SAVE1.abc123.tmp~", true},
      {"x.SAVE1.abc123.tmp", true}, {".SAVE1.abc123.TMP", true},
      {"SAVE1.abc123.tmp", true},   {".SAVE1..tmp", true},
      {"ZETH.DAT", true},
  };
  for (const auto& [name, stays] : names) write(name, "x");
  // A folder and a link of a temporary's name are not copies a save left.
  fs::create_directory(dir_ / ".SAVE1.folder.tmp");
  const fs::path elsewhere = dir_.string() + "_elsewhere";
  std::ofstream(elsewhere) << "kept";
  fs::create_symlink(elsewhere, dir_ / ".SAVE1.linked.tmp");

  p_.remove_stale_temporaries("data\\SAVE1");

  for (const auto& [name, stays] : names) EXPECT_EQ(fs::exists(dir_ / name), stays) << name;
  EXPECT_TRUE(fs::is_directory(dir_ / ".SAVE1.folder.tmp"));
  EXPECT_TRUE(fs::is_symlink(dir_ / ".SAVE1.linked.tmp"));
  EXPECT_TRUE(fs::exists(elsewhere));
  fs::remove(elsewhere);
  EXPECT_TRUE(p_.errors().empty());

  // A name outside the data folder removes nothing.
  p_.remove_stale_temporaries("data\\..\\SAVE1");
  p_.remove_stale_temporaries("data\\SAVE2");
  EXPECT_FALSE(fs::exists(dir_ / ".SAVE2.abc123.tmp"));
  EXPECT_TRUE(p_.errors().empty());
}

TEST_F(Files, AWriteInProgressKeepsItsTemporaryCopy) {
  write("SAVE1", "old game\r\n");
  p_.open_file("data\\SAVE1", 1, FileMode::Write);
  p_.write_file_text(1, "new game", true);
  const std::vector<std::string> during = listing();
  ASSERT_EQ(during.size(), 2u);
  EXPECT_TRUE(during[0].starts_with(".SAVE1.") && during[0].ends_with(".tmp") &&
              during[0].size() == std::string(".SAVE1.XXXXXX.tmp").size())
      << during[0];

  // Another run of the game starting up, or saving, beside this one.
  testing::HeadlessGame other{dir_};
  other.platform.remove_stale_temporaries("data\\SAVE1");
  EXPECT_EQ(listing(), during);

  p_.close_files();
  EXPECT_EQ(contents("SAVE1"), "new game\r\n");
  EXPECT_EQ(listing(), std::vector<std::string>{"SAVE1"});
  EXPECT_TRUE(p_.errors().empty());
}

fs::perms mode_of(const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; }

TEST_F(Files, AReplacedFileKeepsItsModeAndANewOneTakesTheUmasks) {
  for (const auto mode :
       {fs::perms(0644), fs::perms(0640), fs::perms(0600), fs::perms(0664), fs::perms(0444)}) {
    write("SAVE1", "old game\r\n");
    fs::permissions(dir_ / "SAVE1", mode);
    p_.open_file("data\\SAVE1", 1, FileMode::Write);
    p_.write_file_text(1, "new game", true);
    p_.close_files();
    EXPECT_EQ(contents("SAVE1"), "new game\r\n");
    EXPECT_EQ(mode_of(dir_ / "SAVE1"), mode) << std::oct << int(mode);
    fs::remove(dir_ / "SAVE1");
  }
  for (const mode_t mask : {mode_t(022), mode_t(027), mode_t(077), mode_t(002)}) {
    const mode_t previous = ::umask(mask);
    p_.open_file("data\\SAVE2", 1, FileMode::Write);
    p_.write_file_text(1, "new game", true);
    p_.close_files();
    ::umask(previous);
    EXPECT_EQ(mode_of(dir_ / "SAVE2"), fs::perms(0666 & ~mask)) << std::oct << mask;
    fs::remove(dir_ / "SAVE2");
  }
  EXPECT_TRUE(p_.errors().empty());
}

TEST_F(Files, EndProgramClosesTheFiles) {
  p_.open_file("data\\SAVE2", 1, FileMode::Write);
  p_.write_file_text(1, "done", true);
  g_.backend.set_script(parse_key_script("enter"));
  EXPECT_THROW(p_.end_program(), ProgramEnded);
  EXPECT_EQ(contents("SAVE2"), "done\r\n");
}

}  // namespace
}  // namespace fleet
