// The game on the desktop: the window backend and the game on its own thread.
#include "fleet/fleet.hpp"
#include "platform/data_folder.hpp"
#include "platform/decode/decoder_process.hpp"
#include "platform/window/standard_descriptors.hpp"
#include "platform/window/window_backend.hpp"

int main(int argc, char** argv) {
  // Before anything opens a file or the display. Should /dev/null itself be
  // missing, the game still runs; only its notices may go astray.
  fleet::open_missing_standard_descriptors();
  // Starts while the window opens, ready for start-up's pictures and sounds.
  fleet::prepare_decoder();
  return fleet::run_desktop(argc, argv, [](fleet::Backend& backend) {
    fleet::Platform platform(backend, fleet::data_folder_beside_executable());
    fleet::Game game(platform);
    return fleet::run_game(game);
  });
}
