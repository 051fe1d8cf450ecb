// The desktop backend's game side: keys from the window, waits, idling,
// presenting, the error box and the window being closed.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <future>
#include <thread>

#include "platform/page.hpp"
#include "platform/window/key_input.hpp"
#include "platform/window/window_backend.hpp"

namespace fleet {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Printable characters from space to tilde are kept, along with Enter (13), Esc (27), Backspace
// (8) and Tab (9). Delete, other control codes and bytes above 127 are dropped, and kept
// characters always come with scan 0.
TEST(DesktopKeys, CharactersAsTypedAndTheFourControlKeys) {
  struct Case {
    unsigned char glut;
    bool kept;
  };
  const Case cases[] = {
      {'a', true}, {'Z', true}, {'9', true}, {' ', true}, {'~', true},  {',', true},
      {'"', true}, {13, true},  {27, true},  {8, true},   {9, true},    {127, false},
      {0, false},  {1, false},  {10, false}, {31, false}, {200, false},
  };
  for (const auto& c : cases) {
    const auto key = key_from_character(c.glut);
    ASSERT_EQ(key.has_value(), c.kept) << int(c.glut);
    if (key) {
      EXPECT_EQ(key->character, c.glut);
      EXPECT_EQ(key->scan, 0);
    }
  }
}

// The four arrows become PC scan codes with character 0. Every other special key is dropped.
TEST(DesktopKeys, ArrowsBecomeScanCodes) {
  struct Case {
    int glut;
    int scan;  // 0: not passed on
  };
  const Case cases[] = {
      {GLUT_KEY_UP, 72}, {GLUT_KEY_DOWN, 80}, {GLUT_KEY_LEFT, 75},   {GLUT_KEY_RIGHT, 77},
      {GLUT_KEY_F1, 0},  {GLUT_KEY_HOME, 0},  {GLUT_KEY_PAGE_UP, 0}, {GLUT_KEY_INSERT, 0},
  };
  for (const auto& c : cases) {
    const auto key = key_from_special(c.glut);
    ASSERT_EQ(key.has_value(), c.scan != 0) << c.glut;
    if (key) {
      EXPECT_EQ(key->character, 0);
      EXPECT_EQ(key->scan, c.scan);
    }
  }
}

// Every glyph except space is filled with the 0xAA bit pattern, so any drawn text visibly changes
// pixels.
Font test_font() {
  Font font;
  for (int c = 0; c < 256; ++c) font.glyphs[std::size_t(c)].fill(c == ' ' ? 0 : 0xAA);
  return font;
}

class DesktopBackend : public ::testing::Test {
 protected:
  Font font_ = test_font();
  // Silent audio, so the backend tests need no sound device.
  WindowBackend backend_{std::make_unique<SilentAudio>(), &font_};
  KeyQueue keys_;

  // Copies the whole screen of the latest frame out of the backend, for comparison by pixel.
  std::vector<uint32_t> shown() {
    std::vector<uint32_t> copy;
    backend_.take_frame(seen_, [&](const uint32_t* p) { copy.assign(p, p + kScreenWidth * kScreenHeight); });
    return copy;
  }
  uint64_t seen_ = 0;
};

// Seventeen presses, but only the first fifteen reach the game's queue, a to o. 'p' and the arrow,
// the newest, are dropped.
TEST_F(DesktopBackend, KeysGoToTheGameInOrderAndAFullQueueDropsTheNewest) {
  for (int i = 0; i < 16; ++i) backend_.key_pressed(KeyCode{uint8_t('a' + i), 0});
  backend_.key_pressed(KeyCode{0, 72});
  backend_.key_wanted(keys_);
  EXPECT_EQ(keys_.size(), 15);
  KeyCode k;
  for (int i = 0; i < 15; ++i) {
    ASSERT_TRUE(keys_.pop(k));
    EXPECT_EQ(k.character, 'a' + i);
  }
  // Keys pressed while the game's queue is full are dropped there too.
  for (int i = 0; i < 15; ++i) keys_.push(KeyCode{'x', 0});
  backend_.key_pressed(KeyCode{'y', 0});
  backend_.key_wanted(keys_);
  EXPECT_EQ(keys_.size(), 15);
}

// A key arriving mid-wait ends the 30 second wait early and is left in the queue for the game.
TEST_F(DesktopBackend, AKeyDuringAWaitEndsItAndStaysQueued) {
  std::thread presser([&] {
    std::this_thread::sleep_for(100ms);
    backend_.key_pressed(KeyCode{'k', 0});
  });
  const auto start = Clock::now();
  backend_.wait(30.0, keys_);
  presser.join();
  EXPECT_LT(seconds_since(start), 10.0);
  KeyCode k;
  ASSERT_TRUE(keys_.pop(k));
  EXPECT_EQ(k.character, 'k');
}

// Only a key pressed during the wait ends it. One already pending is passed on, but the full 0.3 s
// still runs (0.29 allows timer slack).
TEST_F(DesktopBackend, AKeyPressedBeforeAWaitDoesNotEndIt) {
  backend_.key_pressed(KeyCode{'e', 0});
  const auto start = Clock::now();
  backend_.wait(0.3, keys_);
  EXPECT_GE(seconds_since(start), 0.29);
  KeyCode k;
  ASSERT_TRUE(keys_.pop(k));
  EXPECT_EQ(k.character, 'e');
}

// With nothing pending, idle sleeps at least 10 ms. With a key pending it returns at once. The
// loop of up to 100 idles gives the other thread time to deliver its key.
TEST_F(DesktopBackend, IdleSleepsAFrameOrUntilAKey) {
  auto start = Clock::now();
  backend_.idle(keys_);
  EXPECT_GE(seconds_since(start), 0.010);  // slept rather than spun
  EXPECT_TRUE(keys_.empty());

  backend_.key_pressed(KeyCode{0, 80});
  start = Clock::now();
  backend_.idle(keys_);  // a key waiting: back at once with it
  EXPECT_EQ(keys_.size(), 1);
  keys_.clear();

  std::thread presser([&] {
    std::this_thread::sleep_for(5ms);
    backend_.key_pressed(KeyCode{'z', 0});
  });
  for (int i = 0; i < 100 && keys_.empty(); ++i) backend_.idle(keys_);
  presser.join();
  EXPECT_EQ(keys_.size(), 1);
}

// After the close, even a 60 second wait ends quickly. Every later call, including the error box,
// throws ProgramEnded.
TEST_F(DesktopBackend, ClosingTheWindowEndsAWaitAndEveryLaterCall) {
  std::thread closer([&] {
    std::this_thread::sleep_for(100ms);
    backend_.window_closed();
  });
  const auto start = Clock::now();
  EXPECT_THROW(backend_.wait(60.0, keys_), ProgramEnded);
  closer.join();
  EXPECT_LT(seconds_since(start), 10.0);
  Page page = Page::sixteen_colour();
  EXPECT_THROW(backend_.present(page), ProgramEnded);
  EXPECT_THROW(backend_.key_wanted(keys_), ProgramEnded);
  EXPECT_THROW(backend_.idle(keys_), ProgramEnded);
  EXPECT_THROW(backend_.wait(0.0, keys_), ProgramEnded);
  EXPECT_THROW(backend_.ask_continue(5, "Unhandled Error #5", "x"), ProgramEnded);
}

// The window thread can leave a key and the close in the inbox before the
// game's thread wakes (a starved machine, Enter in the save box and then the
// window closed): the key is still the game's, whichever call takes it, and
// the close ends the game at the first call that finds nothing left.
TEST_F(DesktopBackend, KeysPressedBeforeTheCloseReachTheGameFirst) {
  using Call = void (*)(WindowBackend&, KeyQueue&);
  // Each call that takes keys must hand over Enter, then the arrow on the next call, and only
  // throw on the third. Meanwhile present returns false without throwing.
  const std::pair<const char*, Call> calls[] = {
      {"key_wanted", [](WindowBackend& b, KeyQueue& k) { b.key_wanted(k); }},
      {"idle", [](WindowBackend& b, KeyQueue& k) { b.idle(k); }},
      {"rest", [](WindowBackend& b, KeyQueue& k) { b.rest(k, 60.0); }},
      {"wait", [](WindowBackend& b, KeyQueue& k) { b.wait(60.0, k); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    // A fresh backend for each call, so every call starts with the same inbox: two keys, then the
    // close.
    WindowBackend backend(std::make_unique<SilentAudio>(), &font_);
    KeyQueue keys;
    backend.key_pressed(KeyCode{13, 0});
    backend.key_pressed(KeyCode{0, 80});
    backend.window_closed();
    const auto start = Clock::now();
    ASSERT_NO_THROW(call(backend, keys));
    EXPECT_LT(seconds_since(start), 10.0) << "waited with the window gone";
    KeyCode k;
    ASSERT_TRUE(keys.pop(k));
    EXPECT_EQ(k.character, 13);
    // Still handling the keys: drawing goes nowhere, and ends nothing.
    Page page = Page::sixteen_colour();
    EXPECT_NO_THROW(EXPECT_FALSE(backend.present(page)));
    EXPECT_NO_THROW(call(backend, keys));
    ASSERT_TRUE(keys.pop(k));
    EXPECT_EQ(k.scan, 80);
    EXPECT_THROW(call(backend, keys), ProgramEnded);
    EXPECT_THROW(backend.present(page), ProgramEnded);
  }

  // The game asleep in its idle when both arrive at once.
  std::promise<void> asleep;
  // The key and the close come back to back, 50 ms after the game starts resting, so both are in
  // the inbox together.
  std::thread window([&] {
    asleep.get_future().wait();
    std::this_thread::sleep_for(50ms);
    backend_.key_pressed(KeyCode{13, 0});
    backend_.window_closed();
  });
  asleep.set_value();
  bool ended = false;
  try {
    // Up to 1000 rests until the key arrives. A ProgramEnded here would mean the close was handled
    // before the key.
    for (int i = 0; i < 1000 && keys_.empty(); ++i) backend_.rest(keys_, 60.0);
  } catch (const ProgramEnded&) {
    ended = true;
  }
  window.join();
  EXPECT_FALSE(ended) << "the close went before the key";
  EXPECT_EQ(keys_.size(), 1);
  EXPECT_THROW(backend_.ask_continue(57, "Unhandled Error #57", "x"), ProgramEnded)
      << "a box with the window gone has nobody to answer it";
}

// A new frame is made only when the shown pixels would differ. A bumped version with the same
// pixels makes none. Colour 4 shows as 0xAA0000 with an opaque alpha byte, and changing only the
// palette shows too.
TEST_F(DesktopBackend, PresentsOnlyWhatChanged) {
  Page page = Page::sixteen_colour();
  backend_.present(page);
  const uint64_t first = backend_.frame_serial();
  EXPECT_EQ(shown()[0], 0xFF000000u);

  backend_.present(page);  // same page, same version
  ++page.version;          // redrawn the same
  backend_.present(page);
  EXPECT_EQ(backend_.frame_serial(), first);

  page.index[0] = 4;
  ++page.version;
  backend_.present(page);
  EXPECT_EQ(backend_.frame_serial(), first + 1);
  EXPECT_EQ(shown()[0], 0xFFAA0000u);

  page.palette[4] = 0x00FF00;
  ++page.version;
  backend_.present(page);
  EXPECT_EQ(shown()[0], 0xFF00FF00u);

  Page picture = Page::picture(kScreenWidth, kScreenHeight);  // another page altogether
  backend_.present(picture);
  EXPECT_EQ(shown()[0], 0xFF000000u);
}

// The page is filled with colour 1 so the box's pixels differ from the picture. Only y or Y
// answers yes, and n, N and Esc answer no. Other keys, such as x, the arrow and Enter, are
// ignored.
TEST_F(DesktopBackend, ErrorBoxAnswersOnlyToKeysPressedWhileItShows) {
  Page page = Page::sixteen_colour();
  std::fill(page.index.begin(), page.index.end(), uint8_t(1));
  backend_.present(page);
  const std::vector<uint32_t> before = shown();

  struct Case {
    std::vector<KeyCode> typed;  // while the box shows
    bool answer;
  };
  const Case cases[] = {
      {{{'x', 0}, {0, 72}, {13, 0}, {'Y', 0}}, true},
      {{{'y', 0}}, true},
      {{{'n', 0}}, false},
      {{{'N', 0}}, false},
      {{{27, 0}}, false},
  };
  for (const auto& c : cases) {
    // Pressed before the box appears, so it must reach the game afterwards instead of answering
    // the box.
    backend_.key_pressed(KeyCode{'n', 0});  // before the box: stays for the game
    const uint64_t serial = backend_.frame_serial();
    std::promise<bool> answered;
    ::testing::internal::CaptureStderr();
    std::thread game(
        [&] { answered.set_value(backend_.ask_continue(53, "Unhandled Error #53", "File not found")); });
    // The box shows over the picture before any key answers it.
    while (backend_.frame_serial() == serial) std::this_thread::sleep_for(1ms);
    const std::vector<uint32_t> boxed = shown();
    EXPECT_NE(boxed, before);
    EXPECT_EQ(boxed[0], before[0]);  // the corner keeps the picture
    for (const KeyCode& k : c.typed) backend_.key_pressed(k);
    auto result = answered.get_future();
    EXPECT_EQ(result.get(), c.answer);
    game.join();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Unhandled Error #53"), std::string::npos);
    EXPECT_NE(said.find("File not found"), std::string::npos);
    EXPECT_EQ(shown(), before);  // the picture comes back

    backend_.key_wanted(keys_);
    KeyCode k;
    ASSERT_TRUE(keys_.pop(k));
    EXPECT_EQ(k.character, 'n');
    EXPECT_TRUE(keys_.empty());
  }
}

// A close while the box waits answers it by throwing ProgramEnded, not by returning an answer.
TEST_F(DesktopBackend, ClosingTheWindowAnswersTheErrorBox) {
  std::thread closer([&] {
    std::this_thread::sleep_for(100ms);
    backend_.window_closed();
  });
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(backend_.ask_continue(5, "Unhandled Error #5", "Illegal function call"), ProgramEnded);
  ::testing::internal::GetCapturedStderr();
  closer.join();
}

TEST_F(DesktopBackend, ClockIsSecondsSinceLocalMidnight) {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  const double expected = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
  const double got = backend_.seconds_since_midnight();
  EXPECT_GE(got, 0.0);
  EXPECT_LT(got, 86400.0);
  // Allow the second to turn over (and midnight to pass) between the two readings.
  const double diff = std::fmod(got - expected + 86400.0, 86400.0);
  EXPECT_LT(diff, 2.0);
}

}  // namespace
}  // namespace fleet
