#include "fleet/fleet.hpp"

namespace fleet {
// Placeholder bodies: replaced by the command-menu work.
Scene main_loop(Game& g) { g.p.end_program(); }
Handover command_dispatch(Game&) { return std::nullopt; }
void tax_command(Game&) {}
void scrap_command(Game&) {}
}  // namespace fleet
