// The modal error box, drawn over a copy of the shown frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/font.hpp"

namespace fleet {

// The rows of text the box shows: the title, the message lines (long ones
// wrapped), then "Continue? (Y/N)" in place of the message's own closing
// question.
std::vector<std::string> error_box_lines(const std::string& title, const std::string& text);

// Draws the box centred on a 640x480 frame of 0xFFRRGGBB pixels, on the
// text grid, with the font's code page 437 glyphs.
void draw_error_box(std::vector<uint32_t>& frame, const Font& font, const std::string& title,
                    const std::string& text);

}  // namespace fleet
