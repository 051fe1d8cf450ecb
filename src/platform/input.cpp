#include <algorithm>
#include <cmath>

#include "platform/open_file.hpp"
#include "platform/platform.hpp"

namespace fleet {

namespace {

constexpr size_t kLongestInputLine = 255;

// A loop that waits for a key polls once a frame while its page changes. Once
// the page has stayed the same over a few polls nothing on it moves, and the
// loop may rest longer between polls: a key still ends the rest at once, and
// the processor is woken ten times a second instead of sixty.
constexpr int kUnchangedAsksBeforeRest = 3;
constexpr double kLongestRest = 0.1;

// The input line's cursor blinks twice a second.
constexpr double kBlinkPhasesPerSecond = 4.0;

// The block cursor of an input line. It remembers the pixels it covers so
// that hiding it gives back exactly what was there.
class BlockCursor {
 public:
  void show(Page& page, int row, int column) {
    if (shown_ && page_ == &page && row_ == row && column_ == column) return;
    hide();
    page_ = &page;
    row_ = row;
    column_ = column;
    saved_argb_.clear();
    saved_index_.clear();
    const uint32_t white = page.truecolour ? 0xFFFFFFFFu : 0;
    for_each_pixel([&](size_t at) {
      if (page.truecolour) {
        saved_argb_.push_back(page.argb[at]);
        page.argb[at] = white;
      } else {
        saved_index_.push_back(page.index[at]);
        page.index[at] = static_cast<uint8_t>(page.fg);
      }
    });
    shown_ = true;
    ++page.version;
    ++page.drawn_version;
  }

  void hide() {
    if (!shown_) return;
    size_t i = 0;
    for_each_pixel([&](size_t at) {
      if (page_->truecolour)
        page_->argb[at] = saved_argb_[i++];
      else
        page_->index[at] = saved_index_[i++];
    });
    shown_ = false;
    ++page_->version;
    ++page_->drawn_version;
  }

 private:
  template <typename F>
  void for_each_pixel(F&& f) {
    const int x0 = (column_ - 1) * 8, y0 = (row_ - 1) * 16;
    for (int y = y0; y < std::min(y0 + 16, page_->height); ++y)
      for (int x = x0; x < std::min(x0 + 8, page_->width); ++x) f(static_cast<size_t>(y) * page_->width + x);
  }

  Page* page_ = nullptr;
  int row_ = 0;
  int column_ = 0;
  bool shown_ = false;
  std::vector<uint32_t> saved_argb_;
  std::vector<uint8_t> saved_index_;
};

// A text variable takes no comma outside double quotes; a line that opens
// with a double quote ends at the closing one.
bool valid_text_line(const std::string& line) {
  if (!line.empty() && line[0] == '"') {
    const size_t closing = line.find('"', 1);
    return closing == std::string::npos || closing == line.size() - 1;
  }
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) return false;
  }
  return true;
}

// A captain's name is a text variable that also takes no double quote after
// its first character: the save file writes the name between double quotes
// with nothing escaped, so a quote inside it would cut the name short when
// the slot is read back and shift every later field. A name that opens with
// a double quote still runs to its closing one and may hold commas.
bool valid_name_line(const std::string& line) {
  if (!valid_text_line(line)) return false;
  if (!line.empty() && line[0] == '"') return true;
  return line.find('"') == std::string::npos;
}

// An integer variable takes an optional minus and digits without a leading
// zero, within 16 bits; every prefix of such a number is accepted on the way.
bool valid_integer_line(const std::string& line) {
  const size_t start = !line.empty() && line[0] == '-' ? 1 : 0;
  const std::string digits = line.substr(start);
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  if (digits.size() > 1 && digits[0] == '0') return false;
  if (digits.size() > 5) return false;
  if (digits.empty()) return true;
  const long value = std::stol(digits);
  return start ? value <= 32768 : value <= 32767;
}

}  // namespace

void Platform::ask_for_key() { backend_.key_wanted(keys_); }

std::string Platform::poll_key() { return poll_key_within(kLongestRest); }

// `longest_rest`: how soon the caller draws something new by itself, keys
// aside (the input line's blinking cursor).
std::string Platform::poll_key_within(double longest_rest) {
  ask_for_key();
  KeyCode key;
  if (keys_.pop(key)) return key.text();
  idle_after_ask(present(), longest_rest);
  return {};
}

void Platform::idle_after_ask(bool page_changed, double longest_rest) {
  unchanged_asks_ = page_changed ? 0 : std::min(unchanged_asks_ + 1, kUnchangedAsksBeforeRest);
  if (unchanged_asks_ < kUnchangedAsksBeforeRest)
    backend_.idle(keys_);
  else
    backend_.rest(keys_, std::clamp(longest_rest, 0.0, kLongestRest));
}

std::string Platform::edit_line(InputVariable variable) {
  struct Echo {
    int row;
    int column;
    uint64_t scrolls;  // the print area's scroll count when it was printed
  };
  std::string line;
  std::vector<Echo> echoes;
  BlockCursor cursor;
  auto valid = [&] {
    switch (variable) {
      case InputVariable::Integer: return valid_integer_line(line);
      case InputVariable::CaptainName: return valid_name_line(line);
      case InputVariable::Text: break;
    }
    return valid_text_line(line);
  };

  auto append = [&](char c) {
    if (line.size() >= kLongestInputLine) return false;
    line.push_back(c);
    if (!valid()) {
      line.pop_back();
      return false;
    }
    cursor.hide();
    print_text(std::string_view(&c, 1), false);
    const Page& page = *shown_;
    echoes.push_back({page.row, page.pending_wrap ? page.column : page.column - 1, scrolls_});
    return true;
  };

  auto remove_last = [&] {
    if (line.empty()) return;
    line.pop_back();
    const Echo echo = echoes.back();
    echoes.pop_back();
    cursor.hide();
    // Row 30 never scrolls; every other row has moved up once per scroll since.
    const long row =
        echo.row == kTextRows ? kTextRows : echo.row - static_cast<long>(scrolls_ - echo.scrolls);
    Page& page = *shown_;
    if (row >= 1) draw_cell(static_cast<int>(row), echo.column, ' ');
    page.row = static_cast<int>(std::max(1L, row));
    page.column = echo.column;
    page.pending_wrap = false;
    touch();
  };

  for (;;) {
    Page& page = *shown_;
    // Blinks twice a second; no cursor while a wrap is held back at column 80.
    const double now = backend_.seconds_since_midnight();
    const double phase = std::floor(now * kBlinkPhasesPerSecond);
    const bool blink_on = static_cast<long long>(phase) % 2 == 0;
    if (blink_on && !page.pending_wrap)
      cursor.show(page, page.row, page.column);
    else
      cursor.hide();

    const std::string key = poll_key_within((phase + 1.0) / kBlinkPhasesPerSecond - now);
    if (key.empty() || key.size() > 1) continue;  // nothing, or a two-byte key
    const auto code = static_cast<uint8_t>(key[0]);
    switch (code) {
      case 7:  // the bell: no sound of its own here
      case 10:
      case 11:
      case 12:
      case 28:
      case 29:
      case 30:
      case 31: break;
      case 13:
        cursor.hide();
        print_text("", true);
        return line;
      case 8: remove_last(); break;
      case 9:
        do {
          if (!append(' ')) break;
        } while (line.size() % 8 != 0);
        break;
      default: append(static_cast<char>(code)); break;
    }
  }
}

namespace {

// The value of a text line: a line that opens with a double quote is what
// stands between the quotes.
std::string text_value(const std::string& line) {
  if (!line.empty() && line[0] == '"') {
    const size_t closing = line.find('"', 1);
    return line.substr(1, closing == std::string::npos ? std::string::npos : closing - 1);
  }
  return line;
}

}  // namespace

std::string Platform::input_line_text() { return text_value(edit_line(InputVariable::Text)); }

std::string Platform::input_line_name() { return text_value(edit_line(InputVariable::CaptainName)); }

int16_t Platform::input_line_integer() {
  const std::string line = edit_line(InputVariable::Integer);
  if (line.empty() || line == "-") return 0;
  return static_cast<int16_t>(std::stol(line));
}

void Platform::wait_seconds(double seconds) {
  present();
  backend_.wait(std::max(0.0, seconds), keys_);
}

void Platform::end_program() {
  close_files();
  Page& page = *shown_;
  for (int column = 1; column <= kTextColumns; ++column) draw_cell(kTextRows, column, ' ');
  page.row = kTextRows;
  page.column = 1;
  page.pending_wrap = false;
  print_text("Press any key to continue", false);
  keys_.clear();
  KeyCode key;
  for (;;) {
    ask_for_key();
    if (keys_.pop(key)) break;
    idle_after_ask(present(), kLongestRest);
  }
  throw ProgramEnded{0};
}

}  // namespace fleet
