// The rules for reading fields from a file held in memory: a field ends at a
// comma or a line end (CR, LF or CR LF), leading blanks and tabs are skipped.
// Pure functions, so the platform's numbered files, the save-slot check and
// the fuzzers all read with the same rules.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fleet {

// The longest text the game takes from a field: the longest line a player
// can type. The platform cuts a longer field to this when it reads it and
// skips the rest, so a damaged file cannot put megabytes into a name the
// screens print.
constexpr size_t kLongestTextField = 255;

// What ended the field just read.
enum class FieldEnd { Comma, LineEnd, EndOfData };

struct FieldCursor {
  std::string_view data;
  size_t at = 0;
  FieldEnd last_end = FieldEnd::EndOfData;

  // Skips leading blanks and tabs; false when nothing is left to read.
  bool field_left();
  bool done() const { return at >= data.size(); }
};

struct TextField {
  std::string text;
  // The field opened with a double quote and found its closing one.
  bool quoted = false;
  // Nothing but blanks and tabs stood between the closing quote and the
  // separator (always true for a field without quotes).
  bool clean = true;
};

struct NumberField {
  double value = 0.0;  // 0 when the field holds no digits
  bool has_digits = false;
  // Nothing but blanks and tabs followed the number within its field.
  bool clean = true;
};

// Both read from the cursor's position, which `field_left` has moved past
// the leading blanks, and leave it after the field's separator.
// `longest` cuts the text; the rest of the field is skipped as the rest of
// a quoted field is. The save check reads whole fields so that it can refuse
// a name no player could have typed.
TextField read_text_field(FieldCursor& cursor, size_t longest = std::string::npos);
NumberField read_number_field(FieldCursor& cursor);

}  // namespace fleet
