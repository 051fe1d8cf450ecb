// The desktop backend: a freeglut window on the main thread presenting the
// current page with OpenGL, keys into the KeyQueue, sound through OpenAL Soft.
// The game runs on its own thread.
#pragma once

#include <filesystem>
#include <functional>

#include "platform/backend.hpp"

namespace fleet {

// Opens the window and the audio device, runs `game` on its own thread with
// the desktop backend, and returns the game's exit code once it has ended
// (closing the window ends the game like Esc).
int run_desktop(int argc, char** argv, const std::function<int(Backend&)>& game);

}  // namespace fleet
