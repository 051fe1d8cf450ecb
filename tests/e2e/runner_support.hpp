// Running the headless runner from a test and reading what it wrote.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "scratch_folder.hpp"

namespace fleet::testing {

namespace fs = std::filesystem;

// The keys that take a run from program start into a new game with the
// default choices (accent colour 3, an empty captain's name). Every
// end-to-end script starts with them, so the road into play is written once:
// Space takes colour 3, Down and Enter "Start New Game", Enter the empty
// name; the crawl then asks for a key after each of its fifteen waits, none
// given (wait:0), and Enter answers its closing prompt before the last one.
inline std::string new_game_keys() {
  std::string keys = "space down enter enter";
  for (int step = 1; step <= 14; ++step) keys += " wait:0";
  // The closing blank lets a script follow directly.
  return keys + " enter wait:0 ";
}

// The sound operations of a run after the road into play: everything after
// the last sound that road makes, "open" lines left out.
inline std::vector<std::string> sounds_in_play(const std::vector<std::string>& log_lines) {
  const std::string last_of_road = "loop mus_danger";  // the intro crawl's
  std::vector<std::string> played;
  bool in_play = false;
  for (const std::string& line : log_lines) {
    if (in_play && !line.starts_with("open ")) played.push_back(line);
    if (line == last_of_road) in_play = true;
  }
  return played;
}

// An empty folder of its own for each run, gone with the object.
inline ScratchFolder fresh_dir(const std::string& name) { return ScratchFolder("e2e_" + name); }

// A data folder in `dir` whose files link to the game's own, saves left
// out, for a test to put damaged files in place of some.
inline fs::path linked_data_folder(const fs::path& dir) {
  const fs::path data = dir / "data";
  fs::create_directories(data);
  for (const auto& entry : fs::directory_iterator(FLEET_DATA_DIR)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("SAVE") && !name.ends_with(".tmp")) fs::create_symlink(entry.path(), data / name);
  }
  return data;
}

struct RunnerRun {
  int exit_code = -1;
  fs::path dir;
  fs::path file(const char* name) const { return dir / name; }
};

// fleet-headless with `arguments`, as a program's argument list.
inline std::vector<std::string> runner_command(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{(fs::path(FLEET_BINARY_DIR) / "fleet-headless").string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

// Runs fleet-headless with `arguments`; its standard output and error go to
// "stdout" and "stderr" in `dir`.
inline RunnerRun run_runner(const fs::path& dir, const std::vector<std::string>& arguments) {
  RunnerRun run;
  run.dir = dir;
  run.exit_code =
      run_program(runner_command(arguments), {.stdout_file = dir / "stdout", .stderr_file = dir / "stderr"})
          .exit_code;
  return run;
}

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::u32string decode_utf8(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= extra && i + k < s.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out += c;
    i += 1 + extra;
  }
  return out;
}

}  // namespace fleet::testing
