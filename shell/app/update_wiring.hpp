#pragma once
#include "shell/platform/api/app_handle.hpp"
#include "shell/runtime/runtime.hpp"
#include "shell/supervisor/supervisor.hpp"
#include "shell/updater/update_state.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pelkrow {

// The update endpoint templates this build carries, or why updates are off.
using UpdateSettingsResult = std::variant<std::vector<std::string>, std::string>;

UpdateSettingsResult updater_settings_from_build();

// The folder of the running program: what an update replaces.
std::optional<std::filesystem::path> running_app_folder();

// The update step of the setup hook: reads the user's [updates], turns the
// templates into the channel's URLs, logs the outcome and, when checking is
// on and an update could be installed over `app_folder`, spawns the update
// task and fills `slot`. Main thread.
void start_updates(const std::shared_ptr<AppHandle>& app, Runtime& runtime,
                   const std::vector<std::string>& templates,
                   const std::shared_ptr<Supervisor>& supervisor,
                   const std::shared_ptr<UpdateStateSlot>& slot,
                   const std::optional<std::filesystem::path>& app_folder = running_app_folder());

// The exit handling's install of a waiting update, over whatever `slot` holds.
std::function<void()> install_on_quit_hook(std::shared_ptr<UpdateStateSlot> slot);

}  // namespace pelkrow
