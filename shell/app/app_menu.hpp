#pragma once
#include "shell/platform/api/app_handle.hpp"
#include "shell/platform/api/menu_model.hpp"

#include <string>

namespace pelkrow {

// The application menu: "Pelkrow", "Edit", "View" and "Window".
MenuModel build_app_menu();

// The three custom items act on the window labelled `main`, whichever window
// has the focus; without one they do nothing. Main thread.
void on_menu_event(AppHandle& app, const std::string& id);

}  // namespace pelkrow
