#include "platform/window/window_backend.hpp"

namespace fleet {
// Placeholder body: replaced by the desktop-backend work.
int run_desktop(int, char**, const std::function<int(Backend&)>&) { return 1; }
}  // namespace fleet
