// The game on the desktop: the window backend and the game on its own thread.
#include "fleet/fleet.hpp"
#include "platform/data_folder.hpp"
#include "platform/window/window_backend.hpp"

int main(int argc, char** argv) {
  return fleet::run_desktop(argc, argv, [](fleet::Backend& backend) {
    fleet::Platform platform(backend, fleet::data_folder_beside_executable());
    fleet::Game game(platform);
    return fleet::run_game(game);
  });
}
