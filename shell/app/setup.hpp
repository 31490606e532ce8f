#pragma once
#include "bundle/context.hpp"
#include "shell/platform/api/app_handle.hpp"
#include "shell/runtime/runtime.hpp"
#include "shell/supervisor/supervisor.hpp"
#include "shell/updater/update_state.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelkrow {

// What start-up hands the setup hook.
struct SetupInputs {
  std::optional<std::vector<std::string>> update_templates;  // absent: updates off
  std::shared_ptr<Supervisor> supervisor;
  std::shared_ptr<const bundle::Context> context;
  std::shared_ptr<UpdateStateSlot> update_slot;  // filled when the update task starts
};

// Wires the update task, the loopback server, the tray and the main window,
// in that order.
// Gives the error that ends the program. Main thread, once.
std::optional<std::string> on_setup(const std::shared_ptr<AppHandle>& app, Runtime& runtime,
                                    const SetupInputs& in);

}  // namespace pelkrow
