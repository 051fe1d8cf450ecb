// Code page 437 text as Unicode, for the text dump and the state dump.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fleet {

// The character a code page 437 byte shows on screen. Codes 1..31 and 127
// are the screen symbols (smiley, hearts, arrows, house), not control codes;
// 0 shows as a blank.
char32_t cp437_to_unicode(uint8_t code);

// Appends one character as UTF-8.
void append_utf8(std::string& out, char32_t c);

// A whole code page 437 text as UTF-8, every byte shown as on screen.
std::string cp437_to_utf8(std::string_view text);

}  // namespace fleet
