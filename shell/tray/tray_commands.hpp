#pragma once
#include "shell/platform/api/app_handle.hpp"
#include "shell/tray/supervisor_client.hpp"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/beast/http/verb.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pelkrow {

// Brings the main window forward: show, unminimise, focus; with a hash, the
// page then navigates to it. Nothing without a main window. Main thread.
void show_main_window(AppHandle& app, std::optional<std::string_view> hash);

// POSTs `path` (/workers/pause or /workers/resume) to the Supervisor. Logs
// only when no answer came; a refusal is the Supervisor's to report.
boost::asio::awaitable<void> pause_resume_request(std::filesystem::path home, std::string path,
                                                  RequestLimits limits = {});

// Engages (POST) or releases (DELETE) the stop-all switch.
boost::asio::awaitable<void> killswitch_request(std::filesystem::path home,
                                                boost::beast::http::verb method,
                                                RequestLimits limits = {});

// The tray menu's click handler: window items act at once, Supervisor items
// run as tasks on `tasks` and are not awaited. Main thread.
void on_tray_menu_event(const std::shared_ptr<AppHandle>& app,
                        const boost::asio::any_io_executor& tasks,
                        const std::filesystem::path& home, std::string_view id);

}  // namespace pelkrow
