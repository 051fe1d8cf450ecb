#include "panels/panels.hpp"

namespace fleet {
// Placeholder bodies: replaced by the status-refresh work.
void recount_free_crew(Game&) {}
void cut_crew_deficit(Game&, bool) {}
void refresh_status_panels(Game&) {}
void draw_cruiser_icons(Game&) {}
void draw_cruisers_panel(Game&) {}
}  // namespace fleet
