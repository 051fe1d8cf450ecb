#include "panels/panels.hpp"

namespace fleet {
// Placeholder bodies: replaced by the frame and star-map work.
void draw_screen_frame(Game&) {}
Handover draw_star_map(Game&) { return std::nullopt; }
void draw_threat_bar(Game&) {}
void show_menu_help(Game&) {}
}  // namespace fleet
