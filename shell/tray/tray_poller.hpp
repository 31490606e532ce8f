#pragma once
#include "shell/platform/api/app_handle.hpp"
#include "shell/tray/supervisor_client.hpp"
#include "shell/tray/tray_icon.hpp"
#include "shell/tray/tray_state.hpp"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>

namespace pelkrow {

// The last snapshot the tray shows. Only the poller reads and writes it after
// start-up; the lock is held just to compare and store.
struct TrayCell {
  explicit TrayCell(TraySnapshot initial) : shown(initial) {}
  std::mutex mutex;
  TraySnapshot shown;
};

struct TrayPollerOptions {
  std::chrono::steady_clock::duration pause = std::chrono::seconds(5);  // after each pass
  RequestLimits limits{};
};

// Visibility of the window labelled `main`; true when there is none. Main thread.
bool main_window_visible(AppHandle& app);

// Sets the icon with its badge, the tooltip and the menu for `snapshot`; a
// menu that cannot be built logs "tray menu failed: {}". Main thread.
void redraw_tray(TrayIcon& tray, const TraySnapshot& snapshot);

// Asks the Supervisor what the tray should show: the stop-all state, then the
// pending approvals, then whether the workers are paused.
boost::asio::awaitable<TraySnapshot> poll_tray_snapshot(std::shared_ptr<AppHandle> app,
                                                        std::filesystem::path home,
                                                        RequestLimits limits = {});

// One pass: poll, compare with the cell, and redraw on the main thread only
// when something changed. Gives whether it changed.
boost::asio::awaitable<bool> tray_poll_pass(std::shared_ptr<AppHandle> app,
                                            std::shared_ptr<TrayIcon> tray,
                                            std::shared_ptr<TrayCell> cell,
                                            std::filesystem::path home,
                                            RequestLimits limits = {});

// Passes for ever, pausing `options.pause` after each one.
boost::asio::awaitable<void> tray_poller(std::shared_ptr<AppHandle> app,
                                         std::shared_ptr<TrayIcon> tray,
                                         std::shared_ptr<TrayCell> cell,
                                         std::filesystem::path home,
                                         TrayPollerOptions options = {});

}  // namespace pelkrow
