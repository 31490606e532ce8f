/*
 * Passes the framework's Exit event on to the two hooks, skipping a hook that is empty.
 */
#include "shell/app/exit_handling.hpp"

namespace pelkrow {

void on_run_event(AppHandle&, RunEvent event, const ExitHooks& hooks) {
  if (event != RunEvent::Exit) return;
  if (hooks.install_on_quit) hooks.install_on_quit();
  if (hooks.stop_supervisor) hooks.stop_supervisor();
}

}  // namespace pelkrow
