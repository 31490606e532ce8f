#pragma once
#include "shell/platform/api/menu_model.hpp"

#include <gtk/gtk.h>

#include <functional>

namespace pelkrow {

// A window's menu bar for the model. Items without a counterpart on this
// desktop are left out, and so are separators that would lead, trail or
// double up. Custom accelerators go into `accel`. `on_activate` gets every
// item that is chosen.
GtkWidget* build_menu_bar(const MenuModel& model, GtkAccelGroup* accel,
                          std::function<void(const MenuItem&)> on_activate);

}  // namespace pelkrow
