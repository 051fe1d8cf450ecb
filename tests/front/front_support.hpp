// A game on the headless backend for the title, story and ending screens.
#pragma once

#include <string>
#include <vector>

#include "fleet/fleet.hpp"
#include "front/front.hpp"
#include "test_support.hpp"

namespace fleet::testing {

struct FrontGame : HeadlessGame {
  FrontGame() {
    open_sounds(game);
    backend.sounds().clear_log();
    // A screen left waiting once the script is used up ends the test run.
    backend.set_stop_after_idle_asks(2);
  }

  void keys(const std::string& script) { backend.set_script(parse_key_script(script)); }

  // The sound operations since the last clear, as "operation handle_name".
  std::vector<std::string> sounds() {
    std::vector<std::string> lines;
    for (const SoundEvent& e : backend.sounds().log()) {
      std::string name = e.name;
      for (const SoundTableRow& row : kSoundTable)
        if (e.name == row.file) name = row.handle_name;
      lines.push_back(e.operation + " " + name);
    }
    return lines;
  }

  // Runs one screen; a program end or a used-up script stops it.
  enum class Ended { No, Program, Script };
  Ended run(Scene (*screen)(Game&), Scene* next = nullptr) {
    try {
      const Scene s = screen(game);
      if (next) *next = s;
      return Ended::No;
    } catch (const ProgramEnded&) {
      return Ended::Program;
    } catch (const ScriptFinished&) {
      return Ended::Script;
    }
  }
};

inline const std::vector<std::string> kStopAllMusic = {
    "stop mus_battle", "stop mus_credits", "stop mus_danger", "stop mus_hyper",
    "stop mus_orbit",  "stop mus_space",   "stop mus_title"};

inline std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace fleet::testing
