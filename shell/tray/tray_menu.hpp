#pragma once
#include "shell/tray/tray_state.hpp"

#include <string>
#include <vector>

namespace pelkrow {

// One entry of the tray menu: an item with an id, a text and an enabled flag,
// or a separator (empty id).
struct TrayMenuItem {
  std::string id;
  std::string text;
  bool enabled = false;

  bool separator() const { return id.empty(); }
  bool operator==(const TrayMenuItem&) const = default;
};

using TrayMenu = std::vector<TrayMenuItem>;

// The menu for a snapshot: the status line, open and inbox, pause or resume,
// stop all or start again, quit.
TrayMenu build_tray_menu(const TraySnapshot& snapshot);

}  // namespace pelkrow
