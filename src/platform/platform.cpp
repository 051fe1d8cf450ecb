#include "platform/platform.hpp"

#include <algorithm>
#include <cstdio>

#include "platform/open_file.hpp"
#include "platform/decode/picture_decode.hpp"

namespace fleet {

namespace {

struct ErrorText {
  int code;
  const char* message;
};

constexpr ErrorText kErrorTexts[] = {
    {error::kIllegalFunctionCall, "Illegal function call"},
    {error::kOverflow, "Overflow"},
    {error::kSubscriptOutOfRange, "Subscript out of range"},
    {error::kBadFileNameOrNumber, "Bad file name or number"},
    {error::kFileNotFound, "File not found"},
    {error::kDeviceIoError, "Device I/O error"},
    {error::kInputPastEnd, "Input past end of file"},
    {error::kPathFileAccessError, "Path/File access error"},
    {error::kPathNotFound, "Path not found"},
};

}  // namespace

const char* error_message(int code) {
  for (const ErrorText& entry : kErrorTexts)
    if (entry.code == code) return entry.message;
  return "Unprintable error";
}

Platform::Platform(Backend& backend, std::filesystem::path data_dir)
    : backend_(backend),
      data_dir_(std::move(data_dir)),
      font_(Font::standard()),
      page16_(Page::sixteen_colour()),
      shown_(&page16_) {}

// Files still open here were never closed by the game (it ended in the middle
// of writing): their temporary copies are dropped and the old files stay.
Platform::~Platform() = default;

// ---- screen ----

// A picture page made by create_image is shown once: every screen that uses
// one makes a new page, so the page it replaces is released here. Without
// this, each visit of a picture screen (the title above all) would keep its
// 640x480 page for the rest of the run.
void Platform::release_replaced_picture_page() {
  for (auto it = images_.begin(); it != images_.end(); ++it) {
    if (it->second.get() != shown_) continue;
    if (picture_pages_.erase(it->first) > 0) images_.erase(it);
    return;
  }
}

void Platform::set_screen_mode_16() {
  if (shown_ == &page16_) return;
  release_replaced_picture_page();
  const uint64_t version = page16_.version;
  const uint64_t drawn_version = page16_.drawn_version;
  page16_ = Page::sixteen_colour();
  page16_.version = version + 1;
  page16_.drawn_version = drawn_version + 1;  // never mistaken for the copy presented last
  shown_ = &page16_;
}

void Platform::set_screen_mode(ImageHandle h) {
  auto it = images_.find(h);
  if (it == images_.end()) return fail(error::kIllegalFunctionCall, "no image " + std::to_string(h));
  if (it->second.get() != shown_) release_replaced_picture_page();
  shown_ = it->second.get();
  touch();
}

ImageHandle Platform::create_image(int width, int height) {
  if (width < 1 || height < 1 || width > kLargestPictureSide || height > kLargestPictureSide) {
    fail(error::kIllegalFunctionCall);
    return -1;
  }
  const ImageHandle handle = next_image_--;
  auto page = std::make_unique<Page>(Page::picture(width, height));
  page->drawn_version = presented_version_ + 1;  // differs from the page presented last, wherever it lived
  images_[handle] = std::move(page);
  picture_pages_.insert(handle);
  return handle;
}

void Platform::set_palette_entry(int index, long value) {
  const long red = value & 0xFF, green = (value >> 8) & 0xFF, blue = value >> 16;
  if (!sixteen_colour_shown() || index < 0 || index > 15 || value < 0 || red > 63 || green > 63 || blue > 63)
    return fail(error::kIllegalFunctionCall);
  auto widen = [](long c) { return static_cast<uint32_t>(std::min(255L, c * 256 / 63)); };
  const uint32_t colour = widen(red) << 16 | widen(green) << 8 | widen(blue);
  if (shown_->palette[index] != colour) ++shown_->drawn_version;
  shown_->palette[index] = colour;
  touch();
}

void Platform::set_full_screen() { backend_.request_full_screen(); }

// ---- time and chance ----

float Platform::timer_seconds() {
  const double ticks = round_to_integer(backend_.seconds_since_midnight() * 18.2);
  return static_cast<float>(ticks / 18.2);
}

void Platform::seed_random(double value) { random_.seed(value); }

float Platform::next_random() { return random_.next(); }

// ---- checked conversions ----

std::string Platform::char_string(int code) {
  if (code < 0 || code > 255) {
    fail(error::kIllegalFunctionCall);
    return {};
  }
  return std::string(1, static_cast<char>(code));
}

int16_t Platform::to_integer_checked(double x) {
  if (!fits_integer16(x)) {
    fail(error::kOverflow);
    return 0;
  }
  return store16(x);
}

bool Platform::check_subscript(long index, long lo, long hi) {
  if (index >= lo && index <= hi) return true;
  fail(error::kSubscriptOutOfRange,
       std::to_string(index) + " outside " + std::to_string(lo) + ".." + std::to_string(hi));
  return false;
}

// ---- failures ----

void Platform::fail(int code, std::string detail) {
  errors_.push_back({code, detail});
  present();  // the box shows over what the player last saw
  std::string message = error_message(code);
  if (!detail.empty()) message += "\n" + detail;
  const std::string title = "Unhandled Error #" + std::to_string(code);
  const int size =
      std::snprintf(nullptr, 0, "Line: %u (in %s)\n%s%s", 0u, "main module", message.c_str(), "\nContinue?");
  std::string text(static_cast<size_t>(size), '\0');
  std::snprintf(text.data(), text.size() + 1, "Line: %u (in %s)\n%s%s", 0u, "main module", message.c_str(),
                "\nContinue?");
  if (!backend_.ask_continue(code, title, text)) throw ProgramEnded{1};
}

void Platform::notice(const std::string& line) {
  // A missing title picture would otherwise be named on every visit of the title.
  if (std::find(notices_.begin(), notices_.end(), line) != notices_.end()) return;
  notices_.push_back(line);
  const std::string text = "last-fleet: " + line + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
}

// ---- presentation ----

// Only a page whose pixels or palette changed since it was last presented
// goes to the backend: a menu waiting for a key reprints itself on every
// pass, and an unchanged page costs nothing here.
bool Platform::present() {
  if (presented_page_ == shown_ && presented_version_ == shown_->drawn_version) return false;
  presented_page_ = shown_;
  presented_version_ = shown_->drawn_version;
  return backend_.present(*shown_);
}

}  // namespace fleet
