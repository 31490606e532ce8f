#pragma once
#include "shell/platform/api/framework.hpp"

#include <functional>

namespace pelkrow {

// What the Exit event does, in this order: install a waiting update (it may
// end the process itself), then stop the Supervisor this shell started.
struct ExitHooks {
  std::function<void()> install_on_quit;  // does nothing while no update task runs
  std::function<void()> stop_supervisor;
};

// The run-event handler: acts on Exit only. Main thread.
void on_run_event(AppHandle& app, RunEvent event, const ExitHooks& hooks);

}  // namespace pelkrow
