#pragma once

#include <filesystem>

namespace fleet {

// The folder "data" beside the running program ($FLEET_DATA overrides it).
std::filesystem::path data_folder_beside_executable();

}  // namespace fleet
