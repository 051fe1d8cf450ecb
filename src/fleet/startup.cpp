#include "fleet/fleet.hpp"

namespace fleet {
// Placeholder bodies: replaced by the start-up work.
void program_start(Game&) {}
Scene restart_program(Game&) { return Scene::ChooseColour; }
void open_sounds(Game&) {}
Scene set_initial_state(Game&) { return Scene::StartPlay; }
Scene start_play(Game&) { return Scene::MainLoop; }
void stop_play_music(Game&) {}
void stop_all_music(Game&) {}
void set_home_planets(Game&) {}
}  // namespace fleet
