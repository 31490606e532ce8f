#pragma once
#include "shell/platform/api/app_handle.hpp"
#include "shell/runtime/runtime.hpp"

#include <filesystem>
#include <memory>

namespace pelkrow {

// The setup hook's tray step: builds the tray icon with its menu and handler and
// spawns its poller. A tray that cannot be made logs "no tray item: {}" and
// start-up goes on. Called on the main thread.
void install_tray(const std::shared_ptr<AppHandle>& app, Runtime& runtime,
                  const std::filesystem::path& home);

}  // namespace pelkrow
