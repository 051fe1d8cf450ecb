// The test backend: key scripts, the virtual clock, error boxes and sounds.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <iterator>

#include "scratch_folder.hpp"
#include "test_support.hpp"

namespace fleet {
namespace {

using testing::HeadlessGame;

TEST(KeyScript, ParsesEveryKindOfToken) {
  const auto tokens =
      parse_key_script("up down left right enter space esc backspace tab \"a b\" wait:1.5 box:yes box:no");
  using K = ScriptToken::Kind;
  const std::vector<std::pair<K, std::string>> expected = {
      {K::Key, kKeyUp},    {K::Key, kKeyDown},  {K::Key, kKeyLeft}, {K::Key, kKeyRight},
      {K::Key, kKeyEnter}, {K::Key, kKeySpace}, {K::Key, kKeyEsc},  {K::Key, kKeyBackspace},
      {K::Key, kKeyTab},   {K::Text, "a b"},    {K::Wait, ""},      {K::BoxYes, ""},
      {K::BoxNo, ""},
  };
  ASSERT_EQ(tokens.size(), expected.size());
  for (size_t i = 0; i < tokens.size(); ++i) {
    EXPECT_EQ(tokens[i].kind, expected[i].first) << i;
    EXPECT_EQ(tokens[i].key, expected[i].second) << i;
  }
  EXPECT_DOUBLE_EQ(tokens[10].seconds, 1.5);
  EXPECT_TRUE(parse_key_script("  \n ").empty());
}

TEST(KeyScript, NamesABadToken) {
  for (const char* bad :
       {"upp", "Enter", "wait:", "wait:-1", "wait:x", "wait:1s", "box:maybe", "\"unclosed"}) {
    try {
      parse_key_script(std::string("up ") + bad);
      ADD_FAILURE() << bad << " was accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
    }
  }
}

TEST(HeadlessBackend, FeedsOneScriptStepPerAskAndEndsAfterTwoIdleAsks) {
  HeadlessBackend backend(10.0);
  Platform platform(backend, {});
  backend.set_script(parse_key_script("\"ab\" wait:3 enter"));
  EXPECT_EQ(platform.poll_key(), "a");
  EXPECT_EQ(platform.poll_key(), "b");
  EXPECT_EQ(platform.poll_key(), "");  // the wait passes, no key
  EXPECT_DOUBLE_EQ(backend.clock(), 13.0);
  EXPECT_FALSE(backend.script_used_up());
  EXPECT_EQ(platform.poll_key(), kKeyEnter);
  EXPECT_TRUE(backend.script_used_up());
  EXPECT_EQ(platform.poll_key(), "");
  EXPECT_THROW(platform.poll_key(), ScriptFinished);
}

// A typed text is held as one string however long it is, and still gives one
// key per ask; an error box answered meanwhile takes nothing from it.
TEST(HeadlessBackend, ALongTypedTextIsOneTokenFedOneKeyPerAsk) {
  const std::string text(100000, 'x');
  const std::vector<ScriptToken> tokens = parse_key_script("\"" + text + "\" \"\" box:no \"yz\"");
  ASSERT_EQ(tokens.size(), 3u);  // the empty text gives no token
  EXPECT_EQ(tokens[0].kind, ScriptToken::Kind::Text);
  EXPECT_EQ(tokens[0].key, text);

  HeadlessGame g;
  g.backend.set_script(tokens);
  size_t fed = 0;
  while (fed < text.size() && g.platform.poll_key() == "x") ++fed;
  EXPECT_EQ(fed, text.size());
  EXPECT_FALSE(g.backend.script_used_up());
  EXPECT_THROW(g.platform.fail(error::kIllegalFunctionCall), ProgramEnded);  // the box:no
  EXPECT_EQ(g.platform.poll_key(), "y");
  EXPECT_FALSE(g.backend.script_used_up());
  EXPECT_EQ(g.platform.poll_key(), "z");
  EXPECT_TRUE(g.backend.script_used_up());
  EXPECT_EQ(g.platform.poll_key(), "");
}

// A typed text goes through the desktop's keyboard filter: each byte gives
// the key the desktop would give for that character, or none at all, and a
// dropped byte takes no ask of its own.
TEST(HeadlessBackend, TypedTextGivesTheKeysTheDesktopGives) {
  for (int byte = 1; byte < 256; ++byte) {
    HeadlessGame g;
    g.backend.set_script({{ScriptToken::Kind::Text, std::string(1, char(byte)) + "z", 0.0}});
    const std::optional<KeyCode> desktop = key_from_character(uint8_t(byte));
    if (desktop) {
      EXPECT_EQ(g.platform.poll_key(), desktop->text()) << byte;
    }
    EXPECT_EQ(g.platform.poll_key(), "z") << byte;
  }

  // The name and answer lines, as a player types them into the runner.
  const struct {
    std::string typed;
    std::string line;
  } cases[] = {
      {"Zoé", "Zo"},
      {"Işıl İnce", "Il nce"},
      {"é", ""},               // a text of dropped letters alone gives no key
      {"a\x1b" "b", "a\x1b" "b"},  // Esc is typed into a line as a character
  };
  for (const auto& c : cases) {
    HeadlessGame g;
    g.backend.set_script(parse_key_script("\"" + c.typed + "\" enter"));
    EXPECT_EQ(g.platform.input_line_name(), c.line) << c.typed;
  }
}

TEST(HeadlessBackend, AKeyInTheQueueIsNotReplaced) {
  HeadlessBackend backend;
  backend.set_stop_after_idle_asks(-1);
  Platform platform(backend, {});
  backend.set_script(parse_key_script("\"b\""));
  platform.keys().push(KeyCode{'a', 0});
  EXPECT_EQ(platform.poll_key(), "a");
  EXPECT_EQ(platform.poll_key(), "b");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(platform.poll_key(), "");
}

TEST(HeadlessBackend, WaitsTakeTheirWholeTime) {
  HeadlessBackend backend(50.0);
  KeyQueue queue;
  backend.wait(7.25, queue);
  EXPECT_DOUBLE_EQ(backend.seconds_since_midnight(), 57.25);
}

TEST(ErrorBox, ShowsTheNumberTheMessageAndTheDetail) {
  HeadlessGame g;
  g.platform.fail(error::kFileNotFound, "data\\ZETH.DAT");
  ASSERT_EQ(g.backend.error_boxes().size(), 1u);
  const ErrorBoxShown& box = g.backend.error_boxes()[0];
  EXPECT_EQ(box.code, 53);
  EXPECT_EQ(box.title, "Unhandled Error #53");
  EXPECT_EQ(box.text, "Line: 0 (in main module)\nFile not found\ndata\\ZETH.DAT\nContinue?");
  EXPECT_TRUE(box.answer);

  g.platform.fail(error::kOverflow);
  EXPECT_EQ(g.backend.error_boxes()[1].text, "Line: 0 (in main module)\nOverflow\nContinue?");
  ASSERT_EQ(g.platform.errors().size(), 2u);
  EXPECT_EQ(g.platform.errors()[0].detail, "data\\ZETH.DAT");
}

TEST(ErrorBox, AnswersComeFromTheScriptInOrderPastTheKeys) {
  HeadlessGame g;
  g.backend.set_script(parse_key_script("box:yes \"a\" box:no \"b\""));
  EXPECT_EQ(g.platform.poll_key(), "a");
  EXPECT_EQ(g.platform.poll_key(), "b");
  g.platform.fail(error::kIllegalFunctionCall);  // yes: returns
  try {
    g.platform.fail(error::kIllegalFunctionCall);
    FAIL() << "No did not end the program";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.exit_code, 1);
  }
  g.platform.fail(error::kIllegalFunctionCall);  // nothing left: yes
  ASSERT_EQ(g.backend.error_boxes().size(), 3u);
  EXPECT_TRUE(g.backend.error_boxes()[0].answer);
  EXPECT_FALSE(g.backend.error_boxes()[1].answer);
  EXPECT_TRUE(g.backend.error_boxes()[2].answer);
}

class Sounds : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(std::filesystem::path(FLEET_SOURCE_DIR) / "tests/platform/fixtures/beep.ogg",
                               dir_ / "beep.ogg", std::filesystem::copy_options::overwrite_existing);
    std::ofstream(dir_ / "noise.ogg") << "this is not a sound";
  }
  const testing::ScratchFolder scratch_{"sounds"};
  const std::filesystem::path dir_ = scratch_.path();
};

TEST_F(Sounds, OnlyOggVorbisOpensAndEveryOperationIsLogged) {
  HeadlessGame g(dir_);
  Platform& p = g.platform;
  EXPECT_EQ(p.open_sound("data\\missing.ogg", "sync"), 0u);
  EXPECT_EQ(p.open_sound("data\\noise.ogg", "sync"), 0u);
  EXPECT_EQ(p.open_sound("data\\..\\beep.ogg", "sync"), 0u);
  const SoundHandle beep = p.open_sound("data\\beep.ogg", "sync, vol");
  EXPECT_EQ(beep, 1u);
  for (SoundHandle h : {SoundHandle{0}, beep}) {
    p.play_sound(h);
    p.loop_sound(h);
    p.set_sound_volume(h, 0.25);
    p.stop_sound(h);
  }
  const auto& log = g.backend.sounds().log();
  const std::vector<std::string> operations = {"open", "play", "loop", "volume", "stop"};
  ASSERT_EQ(log.size(), operations.size());
  for (size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i].operation, operations[i]);
    EXPECT_EQ(log[i].name, "data\\beep.ogg");
  }
  EXPECT_EQ(log[3].gain, 0.25f);
  EXPECT_TRUE(p.errors().empty());  // a missing sound is silence, not a box
}

}  // namespace
}  // namespace fleet

namespace fleet {
namespace {

// A sound opened again keeps its handle; changed bytes are checked again,
// so a file that went bad is refused with the check's reason.
TEST(HeadlessSounds, ASoundOpenedAgainKeepsItsHandleAndChangedBytesAreCheckedAgain) {
  std::ifstream in(testing::source_data_dir() / "cmnd01.ogg", std::ios::binary);
  const std::vector<uint8_t> good{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::vector<uint8_t> bad(good.begin(), good.begin() + 40);
  HeadlessAudio audio;
  const uint32_t h = audio.open("data\\cmnd01.ogg", good);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(audio.open("data\\cmnd01.ogg", good), h);
  std::string refusal;
  EXPECT_EQ(audio.open("data\\cmnd01.ogg", bad, &refusal), 0u);
  EXPECT_FALSE(refusal.empty());
  EXPECT_EQ(audio.open("data\\cmnd01.ogg", good), h);
  EXPECT_EQ(audio.log().size(), 3u);  // the refused open is not logged
}

}  // namespace
}  // namespace fleet
