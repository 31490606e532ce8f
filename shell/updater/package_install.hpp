#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pelkrow {

// Bounds on what one package may unpack to.
struct UnpackLimits {
  std::uint64_t max_total_bytes = 4ULL << 30;
  std::uint64_t max_entries = 100000;
};

// The program every package must hold at its top.
inline constexpr std::string_view kAppProgramName = "pelkrow-desktop";
// The file `cmake --install` puts into the app folder. Only a folder holding
// it is replaced, never the folder of a program run from its build tree.
inline constexpr std::string_view kAppFolderMarker = ".pelkrow-app-folder";

// Unpacks a compressed tar archive into the existing, empty folder `into`
// (a path without symbolic links). Refused: absolute names, ".." parts,
// links whose target leaves the folder, device and other special files.
// Any write that does not fully succeed fails it; then every path is checked
// against the archive (each file's size and SHA-256 digest, each link's
// target, nothing missing, nothing more) and synced to disk.
// Gives the reason when it refuses or fails; `into` may then hold part of it.
std::optional<std::string> unpack_package(std::string_view archive, const std::filesystem::path& into,
                                          const UnpackLimits& limits = {});

// Why install_package would refuse `archive` (unpacked into a temporary
// folder that is removed again), or nothing when it would install it. The
// packaging script asks the program this before it signs a package.
std::optional<std::string> check_update_package(std::string_view archive, const UnpackLimits& limits = {});

// For tests: runs on the staging folder after unpacking, before its check.
struct InstallHooks {
  std::function<void(const std::filesystem::path& staging)> after_unpack;
};

// Why no package can be installed over `app_folder`, known before any
// download: it is not there, holds no marker (a build tree), or the user
// cannot write it or its parent (a system-wide install). Nothing: it can.
std::optional<std::string> install_blocker(const std::filesystem::path& app_folder);

// Installs `archive` over `app_folder` (see install_blocker): unpacks, checks
// and syncs it (see unpack_package) into a locked staging folder beside it,
// checks that it holds the program and the marker, swaps the two folders in
// one step and then keeps the old one as `<name>.previous`. On any failure
// the app folder is unchanged and the staging folder gone; the reason comes
// back. Staging folders of other installs are removed only when no running
// install holds their lock.
std::optional<std::string> install_package(const std::filesystem::path& app_folder,
                                           std::string_view archive, const UnpackLimits& limits = {},
                                           const InstallHooks& hooks = {});

// Where install_package keeps the version it replaced.
std::filesystem::path previous_folder_of(const std::filesystem::path& app_folder);

}  // namespace pelkrow
