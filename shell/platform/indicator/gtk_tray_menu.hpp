#pragma once
#include "shell/tray/tray_menu.hpp"

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

namespace pelkrow {

using TrayMenuHandler = std::function<void(const std::string& id)>;

// A GTK menu with the items in order; activating an item calls `handler`
// with its id. The caller owns the one (sunk) reference. Main thread.
GtkWidget* build_gtk_tray_menu(const TrayMenu& items, std::shared_ptr<TrayMenuHandler> handler);

// Turns `menu`, built for `shown`, into the menu for `next` in place: items
// that stay keep their widgets (the exported menu keeps their ids), changed
// texts and enabled flags are set on them, and only an entry that becomes
// another item gets a new widget. False when the menus cannot be matched
// entry by entry; `menu` is then left as it was. Main thread.
bool update_gtk_tray_menu(GtkWidget* menu, const TrayMenu& shown, const TrayMenu& next,
                          const std::shared_ptr<TrayMenuHandler>& handler);

}  // namespace pelkrow
