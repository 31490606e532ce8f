#pragma once
#include "shell/platform/api/app_handle.hpp"
#include "shell/tray/tray_icon.hpp"
#include "shell/tray/tray_poller.hpp"

#include <boost/asio/any_io_executor.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace pelkrow {

// What a tray item is made with: its id, first icon, tooltip and menu, and
// the handler of menu clicks (called on the main thread with the item's id).
struct NewTrayItem {
  std::string id;
  TrayImage icon;
  std::string tooltip;
  TrayMenu menu;
  std::function<void(const std::string& id)> on_menu_event;
};

// Makes the desktop's tray item, or gives why it cannot.
struct TrayItemResult {
  std::shared_ptr<TrayIcon> tray;
  std::string error;
};
using MakeTrayItem = std::function<TrayItemResult(NewTrayItem)>;

// Builds the tray showing "Supervisor not running" and starts its poller on
// `tasks`. A tray that cannot be made logs "no tray item: {}" and gives false;
// the shell goes on without one. Main thread.
bool start_tray(const std::shared_ptr<AppHandle>& app, const boost::asio::any_io_executor& tasks,
                const std::filesystem::path& home, const MakeTrayItem& make_item,
                TrayPollerOptions options = {});

}  // namespace pelkrow
