#pragma once
#include "shell/tray/tray_state.hpp"

#include <cstdint>
#include <optional>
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

// What becomes of one entry of the shown menu to show the next one: kept as
// it is, its text or enabled flag changed in place, or a new item put in its
// place (another id, or an item where a separator was).
enum class TrayMenuEdit : std::uint8_t { Keep, Update, Replace };

// The edits, entry by entry, that turn `shown` into `next` while the items
// that stay keep their place, and so the ids desktops know them by: a click
// sent for an item a moment ago still reaches it after a poll changed its
// text. None when the menus differ in length: the menu is then built anew.
std::optional<std::vector<TrayMenuEdit>> tray_menu_edits(const TrayMenu& shown,
                                                         const TrayMenu& next);

}  // namespace pelkrow
