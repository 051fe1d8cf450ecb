// The headless runner: runs the whole game from program start on the
// headless backend with scripted keys, then writes what it shows.
#include <lodepng.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fleet/cp437_text.hpp"
#include "fleet/fleet.hpp"
#include "fleet/state_json.hpp"
#include "platform/data_folder.hpp"
#include "platform/data_read.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/platform.hpp"
#include "platform/temporary_file.hpp"

namespace {

constexpr const char* kUsage =
    "usage: fleet-headless --clock SECONDS --keys SCRIPT [--data DIR]\n"
    "                      [--screen OUT.png] [--text OUT.txt] [--state OUT.json] [--sounds OUT.log]\n"
    "\n"
    "Runs the game from program start on the headless backend and writes what it\n"
    "shows once the key script is used up and the game has asked for a key twice\n"
    "more, or when the program ends by itself.\n"
    "\n"
    "  --clock SECONDS  seconds since midnight the virtual clock starts at (the seed)\n"
    "  --keys SCRIPT    the key script itself, or @FILE to read it from FILE (a\n"
    "                   regular file of at most 16 MiB); tokens:\n"
    "                   up down left right enter space esc backspace tab,\n"
    "                   \"typed text\", wait:SECONDS, box:yes, box:no\n"
    "  --data DIR       the data folder (default: \"data\" beside this program)\n"
    "  --screen FILE    the shown page as a 640x480 PNG\n"
    "  --text FILE      the text grid, 30 lines of 80 characters, code page 437\n"
    "                   shown as Unicode in UTF-8; a character no longer visible\n"
    "                   (drawn over, or printed in the background colour) is a blank\n"
    "  --state FILE     the game state as one flat JSON object\n"
    "  --sounds FILE    the sound operations, one \"OPERATION HANDLE\" per line\n"
    "\n"
    "Every error box the run answers is written to standard error as it is\n"
    "answered, one line each:\n"
    "\n"
    "  error box #N: TEXT\n"
    "\n"
    "N is the error number, TEXT the box's text with each line end and every\n"
    "other control character made a blank, e.g.\n"
    "  error box #53: Line: 0 (in main module) File not found data\\ZETH.DAT Continue?\n"
    "The game's own lines (a picture or sound it goes on without, the folder\n"
    "a data file that could not be read was looked for in, a save that could\n"
    "not be written) start with \"last-fleet: \".\n"
    "\n"
    "Each output is written whole or not at all: one that cannot be written\n"
    "whole keeps what it held before and is named on standard error.\n"
    "\n"
    "Exit status: 0 after a run, 1 when the run could not be made or an output\n"
    "not written, 2 for bad arguments.\n";

// A key script is read into memory whole; a path that names anything but a
// file, or a file this large, is a mistake, not a script.
constexpr size_t kKeyScriptCap = size_t{16} << 20;

struct Options {
  double clock = 0.0;
  std::string keys;
  std::filesystem::path data;
  std::optional<std::filesystem::path> screen, text, state, sounds;
};

struct BadArguments {
  std::string message;
};

// Standard error may be a pipe whose reader has gone; a line that cannot be
// told is dropped and the run goes on.
void tell(std::string_view line) { std::fwrite(line.data(), 1, line.size(), stderr); }

std::string read_key_script(const std::filesystem::path& path) {
  fleet::DataRead read = fleet::read_data_file(path, kKeyScriptCap);
  if (read.status != fleet::DataRead::Status::Read)
    throw BadArguments{"cannot read the key script " + path.string() + ": " + fleet::data_read_problem(read)};
  return std::move(read.bytes);
}

double parse_clock(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !(value >= 0.0 && value < 86400.0)) {
    throw BadArguments{"--clock wants seconds since midnight (0 to 86400), not \"" + text + "\""};
  }
  return value;
}

Options parse_options(int argc, char** argv) {
  Options options;
  bool have_clock = false, have_keys = false;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--help" || flag == "-h") {
      std::cout << kUsage;
      std::exit(0);
    }
    if (i + 1 >= argc) throw BadArguments{flag + " needs a value"};
    const std::string value = argv[++i];
    if (flag == "--clock") {
      options.clock = parse_clock(value);
      have_clock = true;
    } else if (flag == "--keys") {
      options.keys = value.starts_with("@") ? read_key_script(value.substr(1)) : value;
      have_keys = true;
    } else if (flag == "--data") {
      options.data = value;
    } else if (flag == "--screen") {
      options.screen = value;
    } else if (flag == "--text") {
      options.text = value;
    } else if (flag == "--state") {
      options.state = value;
    } else if (flag == "--sounds") {
      options.sounds = value;
    } else {
      throw BadArguments{"unknown option " + flag};
    }
  }
  if (!have_clock) throw BadArguments{"--clock is required"};
  if (!have_keys) throw BadArguments{"--keys is required"};
  if (options.data.empty()) options.data = fleet::data_folder_beside_executable();
  return options;
}

// Writes one output whole; names it and why on standard error when it
// cannot. Returns whether it was written.
bool write_output(const std::filesystem::path& path, std::string_view bytes) {
  const int error = fleet::write_whole_file(path, bytes);
  if (error == 0) return true;
  tell("fleet-headless: cannot write " + path.string() + ": " + std::strerror(error) + "\n");
  return false;
}

std::string screen_png(const fleet::Page& page) {
  std::vector<unsigned char> rgb;
  rgb.reserve(size_t(page.width) * page.height * 3);
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      const uint32_t pixel = page.rgb(x, y);
      rgb.push_back((pixel >> 16) & 0xFF);
      rgb.push_back((pixel >> 8) & 0xFF);
      rgb.push_back(pixel & 0xFF);
    }
  }
  std::vector<unsigned char> png;
  const unsigned error = lodepng::encode(png, rgb, page.width, page.height, LCT_RGB, 8);
  if (error != 0)
    throw std::runtime_error(std::string("cannot encode the screen: ") + lodepng_error_text(error));
  return std::string(png.begin(), png.end());
}

// The text grid forgets a character once drawing covers it; one it still
// holds is shown unless its glyph lights no pixel or it was printed in the
// colour of its background (a field blanked by printing over it). A
// picture page prints white on black whatever its colours.
bool glyph_shown(const fleet::Page& page, const fleet::Font& font, int row, int column) {
  const fleet::TextCell& cell = page.cell(row, column);
  if (!page.truecolour && (page.palette[cell.fg & 15] & 0xFFFFFF) == (page.palette[cell.bg & 15] & 0xFFFFFF))
    return false;
  const auto& rows = font.glyphs[cell.glyph];
  return std::any_of(rows.begin(), rows.end(), [](uint8_t bits) { return bits != 0; });
}

std::string text_grid(const fleet::Page& page, const fleet::Font& font) {
  std::string out;
  for (int row = 1; row <= fleet::kTextRows; ++row) {
    for (int column = 1; column <= fleet::kTextColumns; ++column) {
      const uint8_t glyph = glyph_shown(page, font, row, column) ? page.cell(row, column).glyph : ' ';
      fleet::append_utf8(out, fleet::cp437_to_unicode(glyph));
    }
    out += '\n';
  }
  return out;
}

std::string handle_name_of(const std::string& file) {
  for (const fleet::SoundTableRow& row : fleet::kSoundTable) {
    if (file == row.file) return row.handle_name;
  }
  return file;
}

std::string sound_log(const fleet::HeadlessAudio& audio) {
  std::string out;
  for (const fleet::SoundEvent& event : audio.log()) {
    out += event.operation + " " + handle_name_of(event.name);
    if (event.operation == "volume") {
      char gain[32];
      std::snprintf(gain, sizeof gain, " %.9g", double(event.gain));
      out += gain;
    }
    out += '\n';
  }
  return out;
}

// The headless backend, telling each error box it answers on standard
// error, so scripts and tests see the boxes without reading the state.
class BoxReportingBackend : public fleet::HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  bool ask_continue(int code, const std::string& title, const std::string& text) override {
    const bool answer = HeadlessBackend::ask_continue(code, title, text);
    // One line per box; a control character from a data file's text must
    // not reach the terminal either.
    std::string line = "error box #" + std::to_string(code) + ": " + text + "\n";
    for (size_t i = 0; i + 1 < line.size(); ++i)
      if (static_cast<unsigned char>(line[i]) < 0x20 || line[i] == 0x7F) line[i] = ' ';
    tell(line);
    return answer;
  }
};

int run(const Options& options, std::vector<fleet::ScriptToken> script) {
  BoxReportingBackend backend(options.clock);
  backend.set_script(std::move(script));
  fleet::Platform platform(backend, options.data);
  fleet::Game game(platform);
  try {
    fleet::run_game(game);
  } catch (const fleet::ScriptFinished&) {
    // The script is used up and the game is waiting: the run is over.
  }
  // Every output is tried, so each one that fails is named.
  bool written = true;
  if (options.screen) written = write_output(*options.screen, screen_png(platform.page())) && written;
  if (options.text)
    written = write_output(*options.text, text_grid(platform.page(), platform.font())) && written;
  if (options.state) written = write_output(*options.state, fleet::state_json(game)) && written;
  if (options.sounds) written = write_output(*options.sounds, sound_log(backend.sounds())) && written;
  return written ? 0 : 1;
}

int parse_and_run(int argc, char** argv) {
  Options options;
  std::vector<fleet::ScriptToken> script;
  try {
    options = parse_options(argc, argv);
    // A bad token is a bad argument too; find it before anything runs.
    script = fleet::parse_key_script(options.keys);
  } catch (const BadArguments& bad) {
    tell("fleet-headless: " + bad.message + "\n\n" + kUsage);
    return 2;
  } catch (const std::invalid_argument& bad) {
    tell(std::string("fleet-headless: bad key script: ") + bad.what() + "\n");
    return 2;
  }
  // The tokens hold all the run needs of the script's text.
  std::string().swap(options.keys);
  return run(options, std::move(script));
}

}  // namespace

int main(int argc, char** argv) {
  // Standard error going into a pipe whose reader has gone must not end the
  // run before its outputs are written; a failed write to it is enough.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    return parse_and_run(argc, argv);
  } catch (const std::bad_alloc&) {
    // A fixed line: there may be no memory left to build one.
    tell("fleet-headless: out of memory\n");
    return 1;
  } catch (const std::exception& failure) {
    // The run could not be made (an output that cannot be encoded, ...).
    tell(std::string("fleet-headless: ") + failure.what() + "\n");
    return 1;
  }
}
