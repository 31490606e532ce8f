/*
 * Gathers what the app needs, describes it in an AppDefinition and hands control to the
 * framework's event loop. The home folder and the generated context come first, since the
 * Supervisor's launch plan and the app's identity are built from them. The set-up and exit
 * callbacks share one Supervisor and one update slot, which is how the Exit event reaches what
 * set-up started. Failures found here before the loop end the process through fatal.
 */
#include "shell/app/startup.hpp"

#include "bundle/context.hpp"
#include "shell/app/app_menu.hpp"
#include "shell/app/context_thread.hpp"
#include "shell/app/exit_handling.hpp"
#include "shell/app/home_folder.hpp"
#include "shell/app/resource_folder.hpp"
#include "shell/app/setup.hpp"
#include "shell/app/update_wiring.hpp"
#include "shell/common/log.hpp"
#include "shell/common/paths.hpp"
#include "shell/common/process_guards.hpp"
#include "shell/platform/api/framework.hpp"
#include "shell/supervisor/supervisor.hpp"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <variant>

namespace pelkrow {

namespace {

// _exit runs no atexit handlers or static destructors, so the open output streams are flushed by
// hand first.
[[noreturn]] void fatal(const std::string& message, int code = 101) {
  log_line(message);
  std::fflush(nullptr);
  _exit(code);
}

}  // namespace

void run() {
  const auto home = resolve_home_folder(read_home_inputs());
  log_line("Pelkrow home: " + one_line(display_text(home)));

  std::shared_ptr<const bundle::Context> context;
  // The catch keeps an exception from leaving the new thread and turns it into this flag. The flag
  // and the context can be read without a lock, because run_on_big_stack waits for the thread.
  bool context_failed = false;
  auto thread_error = run_on_big_stack([&] {
    try {
      context = std::make_shared<const bundle::Context>();
    } catch (...) {
      context_failed = true;
    }
  });
  if (thread_error) fatal("unable to create thread with 8MiB stack");
  if (context_failed || !context) fatal("the generated Context failed during its creation");

  auto supervisor = supervisor_launch_plan(home, resource_folder(current_executable()));

  std::optional<std::vector<std::string>> update_templates;
  auto updates = updater_settings_from_build();
  if (auto* off = std::get_if<std::string>(&updates)) log_line("updates: off: " + one_line(*off));
  else update_templates = std::get<std::vector<std::string>>(updates);

  const auto& identity = context->identity();
  AppDefinition def;
  def.identifier = std::string(identity.identifier);
  def.name = std::string(identity.product_name);
  def.version = std::string(identity.version);
  for (const auto& icon : context->icon_files()) def.icon_pngs.emplace_back(icon.png);
  def.menu = build_app_menu();
  def.on_menu_event = [](AppHandle& app, const std::string& id) { on_menu_event(app, id); };
  // Empty for now; on_setup gets a copy of this pointer and may fill the slot once the loop has
  // the app running.
  auto update_slot = std::make_shared<UpdateStateSlot>();
  SetupInputs setup{update_templates, supervisor, context, update_slot};
  // The inputs are captured by value, so their shared pointers keep the Supervisor, context and
  // slot alive as long as the callback exists.
  def.on_setup = [setup](const std::shared_ptr<AppHandle>& app, Runtime& runtime) {
    return on_setup(app, runtime, setup);
  };
  ExitHooks exit_hooks{install_on_quit_hook(update_slot), [supervisor] { supervisor->stop(); }};
  def.on_run_event = [exit_hooks](AppHandle& app, RunEvent event) {
    on_run_event(app, event, exit_hooks);
  };

  auto built = build_desktop_app(std::move(def));
  if (!built.app) fatal("error while building the Pelkrow app: " + built.error);
  // For the server's many connections; raised only now, once a session bus
  // the display set-up may have started has the limit the shell was given.
  raise_descriptor_limit();
  built.app->run();
  std::abort();  // run() ends the process itself
}

}  // namespace pelkrow
