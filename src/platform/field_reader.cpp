/*
 * Reads comma- or line-separated fields from data held in memory, advancing a shared cursor.
 * Callers first call field_left to skip leading blanks, then read_text_field or read_number_field.
 * Both end by calling finish_field, which consumes the rest of the field and its separator,
 * records what ended it, and reports any stray non-blank characters.
 */
#include "platform/field_reader.hpp"

#include <algorithm>
#include <cstdlib>

namespace fleet {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool ends_field(char c) { return c == ',' || c == '\r' || c == '\n'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Skips whatever is left of the field, then its separator. Returns whether
// what was skipped held only blanks and tabs.
bool finish_field(FieldCursor& c) {
  bool clean = true;
  while (!c.done() && !ends_field(c.data[c.at])) clean = is_blank(c.data[c.at++]) && clean;
  if (c.done()) {
    c.last_end = FieldEnd::EndOfData;
    return clean;
  }
  if (c.data[c.at] == ',') {
    c.last_end = FieldEnd::Comma;
  } else {
    c.last_end = FieldEnd::LineEnd;
    // A CR LF pair is consumed as one line end; a lone CR or LF is one character.
    if (c.data[c.at] == '\r' && c.at + 1 < c.data.size() && c.data[c.at + 1] == '\n') ++c.at;
  }
  ++c.at;
  return clean;
}

}  // namespace

bool FieldCursor::field_left() {
  while (!done() && is_blank(data[at])) ++at;
  return !done();
}

TextField read_text_field(FieldCursor& c, size_t longest) {
  TextField field;
  if (!c.done() && c.data[c.at] == '"') {
    // Quotes cannot be escaped, so the text runs to the next double quote; with none, it runs to
    // the end of the data and quoted stays false.
    const size_t closing = c.data.find('"', c.at + 1);
    const size_t end = closing == std::string_view::npos ? c.data.size() : closing;
    const size_t length = end - c.at - 1;
    field.text = std::string(c.data.substr(c.at + 1, std::min(length, longest)));
    field.quoted = closing != std::string_view::npos;
    c.at = field.quoted ? end + 1 : end;
    field.clean = finish_field(c);
    return field;
  }
  const size_t start = c.at;
  while (!c.done() && !ends_field(c.data[c.at])) ++c.at;
  // A cut field keeps the rule that a field never ends in blanks.
  size_t end = c.at - start > longest ? start + longest : c.at;
  while (end > start && is_blank(c.data[end - 1])) --end;
  field.text = std::string(c.data.substr(start, end - start));
  // For an unquoted field, clean keeps its default of true; whatever finish_field returns is
  // dropped.
  finish_field(c);
  return field;
}

NumberField read_number_field(FieldCursor& c) {
  // Rebuilt in a normal form so the conversion is one correctly rounded strtod.
  std::string sign, whole, fraction, exponent_sign, exponent;
  auto peek = [&c] { return c.data[c.at]; };
  if (!c.done() && (peek() == '+' || peek() == '-')) sign = c.data[c.at++] == '-' ? "-" : "";
  while (!c.done() && is_digit(peek())) whole += c.data[c.at++];
  if (!c.done() && peek() == '.') {
    ++c.at;
    while (!c.done() && is_digit(peek())) fraction += c.data[c.at++];
  }
  NumberField field;
  field.has_digits = !whole.empty() || !fraction.empty();
  // D and d are accepted like E, and only after a digit. For example, "12.5D3" gives whole "12",
  // fraction "5" and exponent "3", which is 12500.
  if (field.has_digits && !c.done() && (peek() == 'E' || peek() == 'e' || peek() == 'D' || peek() == 'd')) {
    ++c.at;
    if (!c.done() && (peek() == '+' || peek() == '-')) exponent_sign = c.data[c.at++];
    while (!c.done() && is_digit(peek())) exponent += c.data[c.at++];
  }
  // Leftovers, such as the "x" in "3x", are skipped but mark the field unclean.
  field.clean = finish_field(c);
  if (!field.has_digits) return field;
  // Missing parts become zeros: "-.5" becomes "-0.5e0" and "7." becomes "7.0e0".
  const std::string normal = sign + (whole.empty() ? "0" : whole) + "." +
                             (fraction.empty() ? "0" : fraction) + "e" + exponent_sign +
                             (exponent.empty() ? "0" : exponent);
  field.value = std::strtod(normal.c_str(), nullptr);
  return field;
}

}  // namespace fleet
