#pragma once
#include <filesystem>
#include <optional>

namespace pelkrow {

// Where the shipped files (engine/pelkrow.mjs) live: `lib/pelkrow-desktop`
// beside an installed `bin` folder, else the executable's own folder. None
// when the executable's path cannot be read.
std::optional<std::filesystem::path> resource_folder(
    const std::optional<std::filesystem::path>& executable);

std::optional<std::filesystem::path> current_executable();

}  // namespace pelkrow
