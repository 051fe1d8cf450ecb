// "Save & Quit" and "Continue Old Game": the two slot boxes and the chooser
// they share.
#include <array>
#include <optional>
#include <string>

#include "fleet/fleet.hpp"
#include "front/front.hpp"
#include "front/save_file.hpp"

namespace fleet {

namespace {

constexpr int kBoxColumn = 23;
constexpr int kInnerWidth = 33;
constexpr int kMarkerColumn = 35;
constexpr int kMarkerGlyph = 16;
constexpr int kSlotFile = 1;
constexpr int kOrangeMarker = 5;
constexpr int kSlots = 3;

enum class BoxRow { Top, Bottom, Text };

struct BoxLine {
  int row;
  BoxRow kind;
  const char* text;  // centred in the inner columns; "" is a blank inner row
};

constexpr std::array<BoxLine, 13> kSaveBox{{
    {6, BoxRow::Top, ""},
    {7, BoxRow::Text, "Saving & Quitting"},
    {8, BoxRow::Text, ""},
    {9, BoxRow::Text, "Select file and hit ENTER"},
    {10, BoxRow::Text, "(ESC will quit without saving)"},
    {11, BoxRow::Text, ""},
    {12, BoxRow::Text, "SAVE  1"},
    {13, BoxRow::Text, ""},
    {14, BoxRow::Text, "SAVE  2"},
    {15, BoxRow::Text, ""},
    {16, BoxRow::Text, "SAVE  3"},
    {17, BoxRow::Text, ""},
    {18, BoxRow::Bottom, ""},
}};

constexpr std::array<BoxLine, 10> kLoadBox{{
    {19, BoxRow::Top, ""},
    {20, BoxRow::Text, "Load Game"},
    {21, BoxRow::Text, "Select file and hit ENTER"},
    {22, BoxRow::Text, ""},
    {23, BoxRow::Text, "SAVE  1"},
    {24, BoxRow::Text, ""},
    {25, BoxRow::Text, "SAVE  2"},
    {26, BoxRow::Text, ""},
    {27, BoxRow::Text, "SAVE  3"},
    {28, BoxRow::Bottom, ""},
}};

constexpr int kSaveFirstSlotRow = 12;
constexpr int kLoadFirstSlotRow = 23;
// The blank inner row of the load box between its instructions and the
// slots carries what went wrong with the slot just chosen.
constexpr int kLoadMessageRow = 22;

std::string glyph(int code) { return std::string(1, static_cast<char>(code)); }

std::string centred(const std::string& text) {
  const size_t blanks = text.size() < kInnerWidth ? kInnerWidth - text.size() : 0;
  return std::string(blanks / 2, ' ') + text + std::string(blanks - blanks / 2, ' ');
}

std::string box_line(const BoxLine& line) {
  std::string edge;
  for (int i = 0; i < kInnerWidth; ++i) edge += glyph(205);
  switch (line.kind) {
    case BoxRow::Top: return glyph(201) + edge + glyph(187);
    case BoxRow::Bottom: return glyph(200) + edge + glyph(188);
    case BoxRow::Text: break;
  }
  return glyph(186) + centred(line.text) + glyph(186);
}

template <size_t N>
void draw_box(Game& g, const std::array<BoxLine, N>& box) {
  for (const BoxLine& line : box) g.p.print_at(line.row, kBoxColumn, box_line(line));
}

void print_slot_marker(Game& g, const std::string& text) {
  g.p.print_at(marker_row(g.ui.cursor_row), kMarkerColumn, text);
}

// The chooser of both boxes: Up and Down move the marker by two rows over
// the three slot rows with the wrap, Space or Enter choose. Returns the slot
// 1..3, or nothing at Esc, which each box answers in its own way.
// `marker_colour` is set before every pass; the picture page keeps its own.
std::optional<int> choose_slot(Game& g, int first_row, std::optional<int> marker_colour) {
  const int last_row = first_row + 2 * (kSlots - 1);
  do {
    if (marker_colour) g.p.set_text_colour(*marker_colour);
    print_slot_marker(g, g.p.char_string(kMarkerGlyph));
    const std::string key = g.p.poll_key();
    if (key == kKeyUp) {
      print_slot_marker(g, " ");
      g.ui.cursor_row = float(double(g.ui.cursor_row) - 2.0);
    } else if (key == kKeyDown) {
      print_slot_marker(g, " ");
      g.ui.cursor_row = float(double(g.ui.cursor_row) + 2.0);
    } else if (key == kKeySpace || key == kKeyEnter) {
      g.ui.confirm_count = float(double(g.ui.confirm_count) + 1.0);
    } else if (key == kKeyEsc) {
      return std::nullopt;
    }
    wrap_marker(g.ui.cursor_row, first_row, last_row);
  } while (!(g.ui.confirm_count > 0));
  g.ui.confirm_count = 0;
  return (marker_row(g.ui.cursor_row) - first_row) / 2 + 1;
}

std::string slot_file(int slot) { return "data\\SAVE" + std::to_string(slot); }
std::string slot_label(int slot) { return "SAVE  " + std::to_string(slot); }

// What a slot that cannot be loaded tells the player, or nothing when it
// holds a whole, valid game (then `record` is set).
std::optional<std::string> read_slot(Game& g, int slot, std::optional<SaveRecord>& record) {
  const Platform::QuietRead file = g.p.read_file_quietly(slot_file(slot), kSlotMaxBytes);
  using Status = Platform::QuietRead::Status;
  if (file.status == Status::Missing) return slot_label(slot) + " is empty";
  if (file.status == Status::Unreadable) return slot_label(slot) + " cannot be read";
  if (file.status == Status::TooLong) return slot_label(slot) + " is damaged";
  SlotReading reading = read_save_slot(file.bytes);
  if (!reading.record)
    return slot_label(slot) + (reading.problem == SlotProblem::Empty ? " is empty" : " is damaged");
  record = std::move(reading.record);
  return std::nullopt;
}

void truncate_in_place(float& value) { value = float(truncate_value(double(value))); }

}  // namespace

void remove_stale_save_temporaries(Game& g) {
  for (int slot = 1; slot <= kSlots; ++slot) g.p.remove_stale_temporaries(slot_file(slot));
}

Scene save_and_quit(Game& g) {
  g.ui.cursor_row = kSaveFirstSlotRow;
  // Saved values are whole numbers; this stands even when Esc then ends the
  // program without writing.
  FleetStats& s = g.stats;
  for (float* value : {&s.food, &s.water, &s.fuel, &s.minerals, &s.fleet_condition, &s.morale, &s.biohealth,
                       &s.skills, &s.law_order, &s.science, &g.counts.cruiser_progress})
    truncate_in_place(*value);

  // A save that fails and is answered Yes in its box leads back here: the
  // game in progress is still the player's, to put in another slot or to
  // give up with Esc.
  for (;;) {
    g.p.set_text_colour(g.ui.ui_colour);
    draw_box(g, kSaveBox);
    const std::optional<int> slot = choose_slot(g, kSaveFirstSlotRow, kOrangeMarker);
    if (!slot) g.p.end_program();

    // The platform writes a temporary file beside the slot and renames it
    // over the slot only once it is complete and on the disk; any failure is
    // reported and leaves the slot's previous game as it was. Copies that
    // earlier saves left when they were cut short go first.
    remove_stale_save_temporaries(g);
    const size_t failures_before = g.p.errors().size();
    g.p.open_file(slot_file(*slot), kSlotFile, FileMode::Write);
    g.p.write_file_text(kSlotFile, format_save_line(save_record_of(g)), true);
    g.p.close_files();
    if (g.p.errors().size() == failures_before) g.p.end_program();
  }
}

Scene load_game(Game& g) {
  // Over the title picture, in the picture page's own white on black.
  draw_box(g, kLoadBox);
  g.ui.cursor_row = kLoadFirstSlotRow;
  for (;;) {
    const std::optional<int> slot = choose_slot(g, kLoadFirstSlotRow, std::nullopt);
    if (!slot) return Scene::Title;
    // A slot changes the game only when the whole of it was read and found
    // valid; otherwise the player is told and chooses again.
    std::optional<SaveRecord> record;
    if (const std::optional<std::string> problem = read_slot(g, *slot, record)) {
      g.p.print_at(kLoadMessageRow, kBoxColumn + 1, centred(*problem));
      continue;
    }
    apply_save_record(g, *record);
    break;
  }
  g.p.stop_sound(g.sounds.mus_title);
  g.p.stop_sound(g.sounds.snd_intro);
  g.game_loaded = 1;
  return Scene::StartPlay;
}

}  // namespace fleet
