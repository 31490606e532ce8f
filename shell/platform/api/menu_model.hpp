#pragma once
#include <optional>
#include <string>
#include <vector>

namespace pelkrow {

// Predefined items that the framework implements by itself.
enum class StandardItem {
  About,
  Separator,
  Services,
  Hide,
  HideOthers,
  ShowAll,
  Quit,
  Undo,
  Redo,
  Cut,
  Copy,
  Paste,
  SelectAll,
  FullScreen,
  Maximize,
  CloseWindow,
  BringAllToFront,
};

// A standard item (text optional: empty means the platform's) or a custom
// item with an id that reaches the menu-event handler.
struct MenuItem {
  std::optional<StandardItem> standard;
  std::string id;
  std::string text;
  std::string accelerator;  // "CmdOrCtrl+M", "Alt+CmdOrCtrl+M"; empty for none
  bool enabled = true;

  static MenuItem standard_item(StandardItem kind, std::string text = {}) {
    return MenuItem{kind, {}, std::move(text), {}, true};
  }
  static MenuItem custom(std::string id, std::string text, std::string accelerator) {
    return MenuItem{std::nullopt, std::move(id), std::move(text), std::move(accelerator), true};
  }
};

struct Submenu {
  std::string title;
  std::vector<MenuItem> items;
};

using MenuModel = std::vector<Submenu>;

}  // namespace pelkrow
