/*
 * Builds the application menu and carries out its custom commands. on_menu_event matches the ids
 * given to the custom items as plain text, so "reload" and "minimize" must be spelled the same in
 * both functions. Two commands run as script in the page and can report an error, which is logged;
 * the third acts on the window directly.
 */
#include "shell/app/app_menu.hpp"

#include "shell/common/log.hpp"

#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>

namespace pelkrow {

namespace {

constexpr const char* kShellCommandEvent = "pelkrow:shell-command";
// Used both as the menu id and as the event's detail, so changing it also changes what the page
// receives.
constexpr const char* kToggleMissionControl = "toggle-mission-control";

// JSON serialising adds the surrounding quotes and escapes inner ones, so the result can be placed
// in script as a string literal.
std::string js_string(std::string_view text) { return boost::json::serialize(boost::json::string(text)); }

}  // namespace

MenuModel build_app_menu() {
  using S = StandardItem;
  auto std_item = [](S kind, std::string text = {}) { return MenuItem::standard_item(kind, std::move(text)); };
  return {
      {"Pelkrow",
       {std_item(S::About, "About Pelkrow"), std_item(S::Separator), std_item(S::Services),
        std_item(S::Separator), std_item(S::Hide, "Hide Pelkrow"), std_item(S::HideOthers),
        std_item(S::ShowAll), std_item(S::Separator), std_item(S::Quit, "Quit Pelkrow")}},
      {"Edit",
       {std_item(S::Undo), std_item(S::Redo), std_item(S::Separator), std_item(S::Cut),
        std_item(S::Copy), std_item(S::Paste), std_item(S::SelectAll)}},
      {"View",
       {MenuItem::custom(kToggleMissionControl, "Agents", "CmdOrCtrl+M"),
        MenuItem::custom("reload", "Reload", "CmdOrCtrl+R"), std_item(S::Separator),
        std_item(S::FullScreen)}},
      {"Window",
       {MenuItem::custom("minimize", "Minimize", "Alt+CmdOrCtrl+M"), std_item(S::Maximize, "Zoom"),
        std_item(S::Separator), std_item(S::CloseWindow), std_item(S::Separator),
        std_item(S::BringAllToFront)}},
  };
}

void on_menu_event(AppHandle& app, const std::string& id) {
  auto main = app.window("main");
  if (!main) return;
  std::optional<std::string> error;
  if (id == kToggleMissionControl) {
    error = main->eval("window.dispatchEvent(new CustomEvent(" + js_string(kShellCommandEvent) +
                       ", { detail: " + js_string(kToggleMissionControl) + " }));");
  } else if (id == "reload") {
    error = main->eval("window.location.reload()");
  } else if (id == "minimize") {
    main->minimize();
  } else {
    // Any other id ends here, without a log line.
    return;
  }
  if (error) log_line("menu command failed: " + *error);
}

}  // namespace pelkrow
