// Keys: the queue, polling, the input line, waits and the end of the program.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "test_support.hpp"

namespace fleet {
namespace {

using testing::HeadlessGame;

// One key token per byte, so keys the script syntax cannot spell (a double
// quote, Esc, control codes) can be typed too.
std::vector<ScriptToken> typed(const std::string& bytes) {
  std::vector<ScriptToken> tokens;
  for (char c : bytes) tokens.push_back({ScriptToken::Kind::Key, std::string(1, c), 0.0});
  return tokens;
}

std::vector<ScriptToken> keys(std::initializer_list<std::string> list) {
  std::vector<ScriptToken> tokens;
  for (const std::string& key : list) tokens.push_back({ScriptToken::Kind::Key, key, 0.0});
  return tokens;
}

TEST(KeyQueue, HoldsFifteenKeysAndDropsTheSixteenth) {
  HeadlessGame g;
  KeyQueue& queue = g.platform.keys();
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(queue.push(KeyCode{static_cast<uint8_t>('a' + i), 0}));
  EXPECT_FALSE(queue.push(KeyCode{'z', 0}));
  EXPECT_EQ(queue.size(), 15);
  EXPECT_EQ(queue.arrivals(), 15u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(g.platform.poll_key(), std::string(1, static_cast<char>('a' + i)));
  EXPECT_EQ(g.platform.poll_key(), "");
  // The ring goes round: it takes 15 again once emptied.
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(queue.push(KeyCode{'x', 0}));
  EXPECT_FALSE(queue.push(KeyCode{'x', 0}));
}

TEST(KeyQueue, KeysTravelAsTheGameSeesThem) {
  const std::pair<std::string, KeyCode> cases[] = {
      {kKeyUp, {0, 72}},    {kKeyDown, {0, 80}}, {kKeyLeft, {0, 75}},  {kKeyRight, {0, 77}},
      {kKeyEnter, {13, 0}}, {kKeyEsc, {27, 0}},  {kKeySpace, {32, 0}}, {"y", {'y', 0}},
  };
  for (const auto& [text, code] : cases) {
    const KeyCode parsed = KeyCode::from_text(text);
    EXPECT_EQ(parsed.character, code.character);
    EXPECT_EQ(parsed.scan, code.scan);
    EXPECT_EQ(code.text(), text);
  }
}

TEST(KeyQueue, WaitForArrivalWakesOnAKeyFromAnotherThread) {
  KeyQueue queue;
  const uint64_t since = queue.arrivals();
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    queue.push(KeyCode{'k', 0});
  });
  EXPECT_TRUE(queue.wait_for_arrival(since, std::chrono::steady_clock::now() + std::chrono::seconds(10)));
  typist.join();
  // A key queued before the wait does not end it.
  EXPECT_FALSE(queue.wait_for_arrival(queue.arrivals(), std::chrono::steady_clock::now()));

  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    queue.wake_all();
  });
  EXPECT_FALSE(
      queue.wait_for_arrival(queue.arrivals(), std::chrono::steady_clock::now() + std::chrono::seconds(10)));
  closer.join();
}

TEST(PollKey, IdlesWhenNoKeyIsWaiting) {
  HeadlessGame g;
  g.backend.set_script(parse_key_script("up"));
  EXPECT_EQ(g.platform.poll_key(), kKeyUp);
  EXPECT_EQ(g.backend.idles(), 0);
  EXPECT_EQ(g.platform.poll_key(), "");
  EXPECT_EQ(g.backend.idles(), 1);
}

// Records how the platform idles between asks that find no key.
struct RestingBackend : HeadlessBackend {
  using HeadlessBackend::HeadlessBackend;
  int frames = 0;
  std::vector<double> rests;
  int rests_before_enter = -1;  // answers the input line after that many rests
  void idle(KeyQueue& keys) override {
    ++frames;
    HeadlessBackend::idle(keys);
  }
  void rest(KeyQueue&, double seconds) override {
    rests.push_back(seconds);
    if (int(rests.size()) == rests_before_enter) append_script(parse_key_script("enter"));
  }
};

// A screen waiting with nothing moving polls at the frame rate only until
// its picture has stayed the same over three asks; then it rests, and a
// change brings the frame rate back at once.
TEST(PollKey, RestsOnceThePictureStaysTheSame) {
  RestingBackend backend;
  backend.set_stop_after_idle_asks(-1);
  Platform p(backend, testing::source_data_dir());
  for (int ask = 0; ask < 6; ++ask) {
    p.print_at(3, 3, "Continue Old Game");  // the same on every pass
    EXPECT_EQ(p.poll_key(), "");
  }
  EXPECT_EQ(backend.frames, 3);  // the first ask presented a new picture
  ASSERT_EQ(backend.rests.size(), 3u);
  EXPECT_DOUBLE_EQ(backend.rests[0], 0.1);

  p.print_at(3, 3, "Start New Game");
  EXPECT_EQ(p.poll_key(), "");
  EXPECT_EQ(backend.frames, 4);
  EXPECT_EQ(backend.rests.size(), 3u);
}

// The input line's cursor blinks on the clock: a rest ends by its next blink.
TEST(PollKey, TheInputLineRestsNoLongerThanToTheNextBlink) {
  RestingBackend backend(10.2);  // the cursor shows until 10.25 s
  backend.set_stop_after_idle_asks(-1);
  backend.rests_before_enter = 2;
  Platform p(backend, testing::source_data_dir());
  EXPECT_EQ(p.input_line_text(), "");
  ASSERT_EQ(backend.rests.size(), 2u);
  EXPECT_NEAR(backend.rests[0], 0.05, 1e-9);
}

struct LineCase {
  std::string typed;
  std::string value;
};

TEST(InputLine, TextVariable) {
  const LineCase cases[] = {
      {"abc\r", "abc"},
      {"a,b,c\r", "abc"},     // commas refused
      {"\"x,y\"z\r", "x,y"},  // quoted: commas stay, nothing may follow
      {"\"open, never closed\r", "open, never closed"},
      {"say \"a,b\" ok\r", "say \"a,b\" ok"},  // a comma inside quotes stays
      {"ab\bc\r", "ac"},
      {"\b\bq\r", "q"},          // backspace on an empty line
      {"ab\tc\r", "ab      c"},  // tab pads to the next multiple of 8
      {"\t\r", "        "},
      {"a\x1b\r", "a\x1b"},  // Esc is a character here
      {"a\n\x0b\x0c\x1c\x1d\x1e\x1f\x07z\r", "az"},
      {"\r", ""},
  };
  for (const LineCase& c : cases) {
    HeadlessGame g;
    g.backend.set_script(typed(c.typed));
    EXPECT_EQ(g.platform.input_line_text(), c.value) << c.typed;
  }
}

TEST(InputLine, CaptainNameTakesNoQuoteInside) {
  const LineCase cases[] = {
      {"Ann\"a\r", "Anna"},               // a quote after the first character is refused
      {"O'Neil, J\r", "O'Neil J"},        // commas still refused, apostrophes kept
      {"\"Rear, Adm\"x\r", "Rear, Adm"},  // a quoted name keeps its commas
      {"\"\"\r", ""},
      {"\r", ""},
  };
  for (const LineCase& c : cases) {
    HeadlessGame g;
    g.backend.set_script(typed(c.typed));
    EXPECT_EQ(g.platform.input_line_name(), c.value) << c.typed;
  }
}

TEST(InputLine, TwoByteKeysAreIgnored) {
  HeadlessGame g;
  g.backend.set_script(keys({"a", kKeyUp, kKeyLeft, "b", kKeyEnter}));
  EXPECT_EQ(g.platform.input_line_text(), "ab");
}

TEST(InputLine, IntegerVariable) {
  const std::pair<std::string, int16_t> cases[] = {
      {"123\r", 123},      {"-32768\r", -32768}, {"32767\r", 32767}, {"32768\r", 3276},  // the 8 is refused
      {"-32769\r", -3276}, {"007\r", 0},         {"0\r", 0},         {"-0\r", 0},
      {"10\r", 10},        {"12a3\r", 123},      {"1-2\r", 12},      {"\r", 0},
      {"-\r", 0},          {"99999\r", 9999},    {" 5\r", 5},        {"5\b7\r", 7},
  };
  for (const auto& [keys_typed, value] : cases) {
    HeadlessGame g;
    g.backend.set_script(typed(keys_typed));
    EXPECT_EQ(g.platform.input_line_integer(), value) << keys_typed;
  }
}

TEST(InputLine, EchoesAfterThePromptAndEndsWithANewLine) {
  HeadlessGame g;
  Platform& p = g.platform;
  p.set_text_cursor(12, 10);
  p.print_text("Name? ", false);
  g.backend.set_script(typed("Ad,a\bm\r"));
  EXPECT_EQ(p.input_line_text(), "Adm");
  EXPECT_EQ(g.text_at(12, 10, 10), "Name? Adm ");
  EXPECT_EQ(p.page().row, 13);
  EXPECT_EQ(p.page().column, 1);
  // The block cursor is gone from where the next character would have gone.
  for (int y = 11 * 16; y < 12 * 16; ++y)
    for (int x = 19 * 8; x < 20 * 8; ++x) ASSERT_EQ(p.page().index[y * 640 + x], 0);
}

TEST(InputLine, StopsAt255Characters) {
  HeadlessGame g;
  g.backend.set_script(typed(std::string(300, 'x') + "\r"));
  EXPECT_EQ(g.platform.input_line_text(), std::string(255, 'x'));
}

TEST(InputLine, BackspaceFollowsTheEchoAcrossAWrapAndAScroll) {
  HeadlessGame g;
  Platform& p = g.platform;
  p.set_text_cursor(29, 79);
  g.backend.set_script(typed("abc\b\bz\r"));
  EXPECT_EQ(p.input_line_text(), "az");
  // "c" wrapped onto a new row 29 after a scroll, so "a" and "b" moved to row 28.
  EXPECT_EQ(g.text_at(28, 79, 2), "az");
  EXPECT_EQ(g.text_at(29, 1, 1), " ");
}

TEST(InputLine, SixteenKeysTypedWithoutPollingLeaveFifteenQueued) {
  HeadlessGame g;
  KeyQueue& queue = g.platform.keys();
  const std::string keys_typed = "abcdefghijklmn\rp";
  int accepted = 0;
  for (char c : keys_typed) accepted += queue.push(KeyCode{static_cast<uint8_t>(c), 0});
  EXPECT_EQ(accepted, 15);
  EXPECT_EQ(g.platform.input_line_text(), "abcdefghijklmn");
  EXPECT_TRUE(queue.empty());
}

TEST(WaitSeconds, PassesOnTheVirtualClock) {
  HeadlessGame g({}, 100.0);
  g.platform.wait_seconds(2.5);
  EXPECT_DOUBLE_EQ(g.backend.clock(), 102.5);
}

TEST(EndProgram, ClearsRow30AndWaitsForANewKey) {
  HeadlessGame g;
  Platform& p = g.platform;
  p.set_text_cursor(30, 1);
  p.print_text(std::string(80, '#'), false);
  p.set_text_colour(3);
  p.keys().push(KeyCode{'q', 0});  // queued before: discarded
  g.backend.set_script(parse_key_script("space"));
  try {
    p.end_program();
    FAIL() << "end_program returned";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.exit_code, 0);
  }
  EXPECT_EQ(g.row(30), "Press any key to continue" + std::string(55, ' '));
  EXPECT_EQ(g.fg_at(30, 1), 3);
  EXPECT_TRUE(p.keys().empty());
  EXPECT_TRUE(g.backend.script_used_up());
}

}  // namespace
}  // namespace fleet
