// The display-and-input layer: every operation the game calls to draw, print,
// read keys, keep time, draw random numbers, read and write files, play
// sounds and show pictures. All drawing is done in software on the current
// page; the backend presents it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.hpp"
#include "platform/font.hpp"
#include "platform/key_queue.hpp"
#include "platform/numeric.hpp"
#include "platform/page.hpp"

namespace fleet {

using SoundHandle = uint32_t;
using ImageHandle = int32_t;  // negative; -1 = failure

enum class LineKind { Line, Box, FilledBox };
enum class FileMode { Read, Write };

// Error numbers the game can meet.
namespace error {
constexpr int kIllegalFunctionCall = 5;
constexpr int kOverflow = 6;
constexpr int kSubscriptOutOfRange = 9;
constexpr int kBadFileNameOrNumber = 52;
constexpr int kFileNotFound = 53;
constexpr int kInputPastEnd = 62;
constexpr int kPathNotFound = 76;
// Writing a file can fail where the game expects nothing to: a folder that
// refuses new files, or a full disk. Both are reported rather than lost.
constexpr int kDeviceIoError = 57;
constexpr int kPathFileAccessError = 75;
}  // namespace error

const char* error_message(int code);

// One recorded failure (tests read them back).
struct ErrorRecord {
  int code = 0;
  std::string detail;
};

class Platform {
 public:
  // `data_dir` is the folder that "data\NAME" maps to.
  Platform(Backend& backend, std::filesystem::path data_dir);
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // ---- screen ----
  void set_screen_mode_16();           // no-op when the 16-colour page is shown
  void set_screen_mode(ImageHandle h);  // show a picture page
  ImageHandle create_image(int width, int height);
  void set_palette_entry(int index, long value);
  void set_full_screen();

  // ---- text ----
  void set_text_cursor(int row, int column);
  void set_text_colour(int foreground);
  void print_text(std::string_view text, bool new_line);
  void fit_print_item(std::string_view text);
  // Convenience: fit_print_item + print_text without a new line, for each item;
  // then an empty print_text with a new line when `end_line`.
  void print_items(std::initializer_list<std::string_view> items, bool end_line = true);
  // set_text_cursor + print_text with a new line.
  void print_at(int row, int column, std::string_view text);
  std::string char_string(int code);       // error 5 outside 0..255
  int16_t to_integer_checked(double x);     // error 6 and 0 outside the range

  // ---- keyboard ----
  std::string poll_key();                        // "" when no key
  std::string input_line_text();                 // a text variable
  // A text variable that will hold the captain's name: no double quote
  // after the first character, so the name always reads back whole.
  std::string input_line_name();
  int16_t input_line_integer();                  // an integer variable
  void wait_seconds(double seconds);
  KeyQueue& keys() { return keys_; }

  // ---- time and chance ----
  float timer_seconds();
  void seed_random(double value);
  float next_random();
  Random24& random() { return random_; }

  // ---- drawing on the current page ----
  // colour < 0 means "the foreground colour".
  void draw_line(double x1, double y1, double x2, double y2, int colour = -1, LineKind kind = LineKind::Line);
  void plot_point(double x, double y, int colour = -1);
  void draw_circle(double x, double y, double radius, int colour = -1, std::optional<double> start = {},
                   std::optional<double> end = {}, std::optional<double> aspect = {});
  void flood_fill(double x, double y, int fill, int border = -1);
  void draw_path(std::string_view commands);

  // ---- pictures ----
  ImageHandle load_image(std::string_view file);
  void put_image(double x, double y, ImageHandle image);
  void free_image(ImageHandle image);

  // ---- sound ----
  SoundHandle open_sound(std::string_view file, std::string_view options);
  void play_sound(SoundHandle h);
  void loop_sound(SoundHandle h);
  void stop_sound(SoundHandle h);
  void set_sound_volume(SoundHandle h, double gain);

  // ---- files ----
  void open_file(std::string_view name, int number, FileMode mode);
  void close_files();
  void write_file_text(int number, std::string_view text, bool crlf);
  std::string read_file_text_field(int number);
  double read_file_number_field(int number);
  // Nearest, ties to even; error 6 outside 16 bits, its box naming the file
  // and `where` in it ("field N:" when the caller names no place).
  int16_t read_file_integer_field(int number, std::string_view where = {});
  // True once file `number` failed (did not open, or was read past its end):
  // its failure has been reported and further use of it does nothing.
  bool file_failed(int number) const;
  // The whole of a small file, for a caller that checks what it reads and
  // tells the player itself: nothing is reported, nothing is kept open.
  struct QuietRead {
    enum class Status { Read, Missing, Unreadable, TooLong };
    Status status = Status::Missing;
    std::string bytes;  // when Read
  };
  QuietRead read_file_quietly(std::string_view name, size_t max_bytes) const;
  // Removes the temporary copies that writes of data file `name` left when
  // they were cut short (a kill, a crash, a power cut); a copy that a write
  // still holds is left alone. Nothing is reported: a copy that cannot be
  // removed harms nothing.
  void remove_stale_temporaries(std::string_view name) const;
  // Maps "data\NAME" to a path inside the data folder; nullopt when the
  // name would leave it.
  std::optional<std::filesystem::path> map_data_name(std::string_view name) const;

  // ---- end of program ----
  [[noreturn]] void end_program();

  // ---- failures ----
  // Records the error, shows the box; "No" ends the program. Returns when
  // the player chose to go on.
  void fail(int code, std::string detail = {});
  // Table subscripts: error 9 when index is outside lo..hi (returns false).
  bool check_subscript(long index, long lo, long hi);
  const std::vector<ErrorRecord>& errors() const { return errors_; }
  // What the game goes on without (a picture or a sound it cannot use) is no
  // error box: the rules go on with no picture or silence. It is written as
  // one line "last-fleet: LINE" on standard error, each line once per run;
  // tests read the lines back.
  void notice(const std::string& line);
  const std::vector<std::string>& notices() const { return notices_; }

  // ---- what is shown (for presenters, tests and the runner) ----
  Page& page() { return *shown_; }
  const Page& page() const { return *shown_; }
  bool sixteen_colour_shown() const { return shown_ == &page16_; }
  // Pictures and picture pages held now (tests check that screens release
  // theirs).
  size_t images_held() const { return images_.size(); }
  // One text row as code page 437 bytes (80 of them), as last printed.
  std::string screen_row(int row) const;
  // Presents the current page now (the platform also does this by itself
  // before every wait or idle). False when it looks as it did when it was
  // presented last.
  bool present();
  const Font& font() const { return font_; }
  Backend& backend() { return backend_; }

 private:
  struct OpenFile;
  void new_line();
  void put_glyph(uint8_t code);
  void touch() { ++shown_->version; }
  void ask_for_key();
  std::string poll_key_within(double longest_rest);
  void idle_after_ask(bool page_changed, double longest_rest);
  void draw_cell(int row, int column, uint8_t glyph);
  // After drawing: blanks in the text grid every character the drawing left
  // no longer shown.
  void forget_text_drawn_over();
  void scroll_print_area();
  void release_replaced_picture_page();
  enum class InputVariable { Text, CaptainName, Integer };
  std::string edit_line(InputVariable variable);
  OpenFile* file_in_use(int number, FileMode mode);
  void report_file_failure(OpenFile& file, int code, std::string detail);
  // The box names a data file only as the game does ("data\ZETH.DAT"); these
  // lines on standard error say where it really was looked for and why it
  // failed, so a player can find the folder.
  // `missing`: the file or its folder is not there, so the folder is
  // likely the wrong one.
  void tell_unread_data_file(std::string_view name, const std::string& why, bool missing);
  void tell_unwritten_file(const std::filesystem::path& target, int error);
  int commit(OpenFile& file);

  Backend& backend_;
  std::filesystem::path data_dir_;
  Font font_;
  Page page16_;
  Page* shown_;
  std::map<ImageHandle, std::unique_ptr<Page>> images_;
  ImageHandle next_image_ = -2;
  std::set<ImageHandle> picture_pages_;  // made by create_image, not loaded
  KeyQueue keys_;
  Random24 random_;
  std::map<int, std::unique_ptr<OpenFile>> files_;
  std::vector<ErrorRecord> errors_;
  std::vector<std::string> notices_;
  uint64_t presented_version_ = ~uint64_t{0};
  const Page* presented_page_ = nullptr;
  int unchanged_asks_ = 0;  // asks in a row without a key that found the picture as it was
  uint64_t scrolls_ = 0;  // lets an input line find its echo after the print area scrolled
};

}  // namespace fleet
