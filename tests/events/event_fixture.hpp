// A game with the new-game values and every sound open, for the event pass.
#pragma once

#include <string>
#include <vector>

#include "../test_support.hpp"
#include "events/events.hpp"
#include "fleet/fleet.hpp"

namespace fleet::testing {

struct EventGame : HeadlessGame {
  EventGame() {
    set_new_game_values(game);
    open_sounds(game);
    backend.sounds().clear_log();
  }

  // Keys for the waits for Enter and the name entry, in script form.
  void script(const std::string& keys) { backend.set_script(parse_key_script(keys)); }

  // The sound log as "play snd_zeth2", "stop mus_space", ...
  std::vector<std::string> sounds() {
    std::vector<std::string> out;
    for (const SoundEvent& e : backend.sounds().log()) {
      std::string name = e.name;
      for (const SoundTableRow& row : kSoundTable) {
        if (e.name == row.file) name = row.handle_name;
      }
      out.push_back(e.operation + " " + name);
    }
    return out;
  }

  // The stages of the idle pass after the crew balance, as the main loop runs them.
  Handover event_pass() {
    if (Handover next = random_events(game)) return next;
    rescue_encounters(game);
    low_stat_warnings(game);
    return enemy_agent_events(game);
  }

  // The 13 box columns of a grid row.
  std::string box_row(int r) const { return text_at(r, 47, 13); }
};

inline std::string framed(std::string_view text) { return "\xBA" + std::string(text) + "\xBA"; }
inline std::string top_border() { return "\xC9" + std::string(11, '\xCD') + "\xBB"; }
inline std::string bottom_border() { return "\xC8" + std::string(11, '\xCD') + "\xBC"; }

// The rows the table says a box shows, border to border.
inline std::vector<std::string> box_lines(const EventBox& box) {
  std::vector<std::string> lines{top_border()};
  for (std::string_view r : box.rows) lines.push_back(framed(r));
  lines.push_back(bottom_border());
  return lines;
}

// Checks that rows top..bottom of the grid show `box` in `colour`.
inline void expect_box(const EventGame& h, const EventBox& box, int colour, const std::string& what = {}) {
  const std::vector<std::string> lines = box_lines(box);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int row = box.top_row + static_cast<int>(i);
    EXPECT_EQ(h.box_row(row), lines[i]) << what << " " << box.name << " row " << row;
    for (int c = 47; c <= 59; ++c)
      EXPECT_EQ(h.fg_at(row, c), colour) << what << " " << box.name << " row " << row;
  }
}

}  // namespace fleet::testing
