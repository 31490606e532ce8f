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

}  // namespace pelkrow
