/*
 * Picks the data folder: a non-empty FLEET_DATA value, else "data" beside the program found
 * through /proc/self/exe, else "data" in the working directory.
 */
#include "platform/data_folder.hpp"

#include <cstdlib>

namespace fleet {

std::filesystem::path data_folder_beside_executable() {
  if (const char* env = std::getenv(kDataFolderVariable); env && *env) return env;
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path() / "data";
  return exe.parent_path() / "data";
}

}  // namespace fleet
