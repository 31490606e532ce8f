/*
 * Finds the running executable through /proc and derives from its path the folder that holds the
 * shipped files.
 */
#include "shell/app/resource_folder.hpp"

#include <system_error>

namespace pelkrow {

std::optional<std::filesystem::path> resource_folder(
    const std::optional<std::filesystem::path>& executable) {
  // A bare file name such as pelkrow-desktop has no parent path, so it gives none as well.
  if (!executable || !executable->has_parent_path()) return std::nullopt;
  auto folder = executable->parent_path();
  if (folder.filename() == "bin") {
    auto installed = folder.parent_path() / "lib" / "pelkrow-desktop";
    // With an error code, a missing or unreadable lib folder does not throw; the bin folder is
    // used instead.
    std::error_code ec;
    if (std::filesystem::is_directory(installed, ec)) return installed;
  }
  return folder;
}

std::optional<std::filesystem::path> current_executable() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return exe;
}

}  // namespace pelkrow
