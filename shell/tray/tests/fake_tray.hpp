/*
 * Appends what it is given to public vectors under one mutex, so tests can check both the values
 * and, through the shared call list, their order across methods. Code reading the vectors while
 * the logic may still run should hold the mutex too.
 */
#pragma once
#include "shell/tray/tray_icon.hpp"

#include <mutex>
#include <string>
#include <vector>

namespace pelkrow::test {

// Records what the logic asked of the tray.
class FakeTray : public TrayIcon {
 public:
  std::optional<std::string> set_image(const TrayImage& image) override {
    std::lock_guard lock(mutex);
    images.push_back(image);
    calls.push_back("image");
    return std::nullopt;
  }
  std::optional<std::string> set_tooltip(std::string_view text) override {
    std::lock_guard lock(mutex);
    tooltips.emplace_back(text);
    calls.push_back("tooltip");
    return std::nullopt;
  }
  std::optional<std::string> set_menu(const TrayMenu& menu) override {
    std::lock_guard lock(mutex);
    calls.push_back("menu");
    // A failing call is already in calls but leaves menus untouched.
    if (!menu_error.empty()) return menu_error;
    menus.push_back(menu);
    return std::nullopt;
  }

  std::mutex mutex;
  std::vector<std::string> calls;
  std::vector<TrayImage> images;
  std::vector<std::string> tooltips;
  std::vector<TrayMenu> menus;
  std::string menu_error;  // set to make set_menu fail
};

}  // namespace pelkrow::test
