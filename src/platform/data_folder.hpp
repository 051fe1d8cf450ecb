#pragma once

#include <filesystem>

namespace fleet {

// The environment variable that names the data folder, for a player whose
// program does not stand beside its data.
inline constexpr const char* kDataFolderVariable = "FLEET_DATA";

// The folder "data" beside the running program ($FLEET_DATA overrides it).
std::filesystem::path data_folder_beside_executable();

}  // namespace fleet
