#pragma once
#include "shell/tray/tray_pixels.hpp"
#include "shell/tray/tray_menu.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace pelkrow {

// The tray icon as the shell's logic drives it. Every call must be made on
// the main thread. Each gives an error text when the desktop refuses it.
class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  virtual std::optional<std::string> set_image(const TrayImage& image) = 0;
  virtual std::optional<std::string> set_tooltip(std::string_view text) = 0;
  // Builds the menu and puts it in place; on failure the previous menu stays.
  virtual std::optional<std::string> set_menu(const TrayMenu& menu) = 0;
};

}  // namespace pelkrow
