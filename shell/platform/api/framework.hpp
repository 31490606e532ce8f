#pragma once
#include "shell/platform/api/app_handle.hpp"
#include "shell/platform/api/menu_model.hpp"
#include "shell/runtime/runtime.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelkrow {

enum class RunEvent { Ready, Exit };

// What the shell hands the framework before the event loop starts.
struct AppDefinition {
  std::string identifier;               // names the per-user config and data folders
  std::string name;                     // product name, for the About box
  std::string version;
  std::vector<std::string> icon_pngs;   // default window icons, PNG bytes
  MenuModel menu;
  // Custom menu items by id. Main thread.
  std::function<void(AppHandle&, const std::string& id)> on_menu_event;
  // Runs once when the loop is ready, before Ready is delivered. An error
  // text ends the program ("Failed to setup app: {}").
  std::function<std::optional<std::string>(const std::shared_ptr<AppHandle>&, Runtime&)> on_setup;
  std::function<void(AppHandle&, RunEvent)> on_run_event;
};

// The assembled framework: the GTK loop on the main thread, the async runtime
// and the window services.
class DesktopApp {
 public:
  virtual ~DesktopApp() = default;
  // Runs the event loop on the calling (main) thread until the application
  // exits, then ends the process with the exit code.
  [[noreturn]] virtual void run() = 0;
};

struct BuildResult {
  std::unique_ptr<DesktopApp> app;
  std::string error;  // set when app is null
};

// Initialises the display and the services. Call once, on the main thread.
BuildResult build_desktop_app(AppDefinition definition);

}  // namespace pelkrow
