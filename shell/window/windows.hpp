#pragma once
#include "shell/platform/api/app_handle.hpp"

#include <boost/asio/any_io_executor.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pelkrow {

inline constexpr const char* kMainWindowLabel = "main";
inline constexpr LogicalSize kMainWindowSize{1280, 820};
inline constexpr LogicalSize kMainWindowMinSize{880, 560};
inline constexpr LogicalSize kViewWindowSize{900, 700};

// The statement run in every window's main frame before the page's scripts.
std::string page_init_script();

using OpenExternal = std::function<void(const std::string& url)>;

// What the navigation and pop-up rules need from the shell around them.
struct WindowContext {
  std::shared_ptr<AppHandle> app;
  boost::asio::any_io_executor tasks;  // the async runtime
  OpenExternal open_external;           // the system browser
};

// A same-origin target is allowed; anything else goes to `open` and is refused.
bool on_navigation(const std::string& own_url, const std::string& target, const OpenExternal& open);

// The web view's own pop-up is always refused (the caller returns no view).
// Same origin: a view window is opened by a task; otherwise `open_external`.
void on_new_window(const WindowContext& ctx, const std::string& own_url, const std::string& requested);

// Title, colours, init script and both handlers for a window of this label on
// this URL; the caller sets the sizes and builds it.
WindowSpec build_webview_window(const WindowContext& ctx, const std::string& label,
                                const std::string& url);

// Takes the next view number ("view-1", "view-2", … never reused) and builds a
// 900 × 700 view window on the main thread. Runs as a task on ctx.tasks.
void open_view_window(const WindowContext& ctx, const std::string& url);

// The next view-window label; the process-wide counter only grows.
std::string next_view_label();

}  // namespace pelkrow
