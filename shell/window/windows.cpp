/*
 * Decides where a window's navigations and pop-ups go, and builds the windows.
 * build_webview_window puts both handlers into the spec, and each compares its target with the
 * window's own URL through same_origin. A same-origin pop-up travels from the handler to a task on
 * ctx.tasks, then to the main thread, where a new window gets the same handlers with the pop-up's
 * URL as its own. Foreign targets go to the external opener.
 */
#include "shell/window/windows.hpp"

#include "shell/common/log.hpp"
#include "shell/window/same_origin.hpp"

#include <boost/asio/post.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>

#include <atomic>

namespace pelkrow {

namespace {

constexpr const char* kShellKind = "desktop";
constexpr const char* kShellVersion = "0.1.1";
constexpr Rgba kBackground{15, 17, 21, 255};

std::atomic<std::uint64_t> view_counter{0};

// JSON serializing adds the quotes and escapes, so the result can be pasted into a script as a
// literal.
std::string js_string(std::string_view text) { return boost::json::serialize(boost::json::string(text)); }

}  // namespace

std::string page_init_script() {
  return "window.__PELKROW_SHELL__ = Object.freeze({ kind: " + js_string(kShellKind) +
         ", version: " + js_string(kShellVersion) + " });";
}

// The increment comes first, so the count starts at view-1; being atomic, it gives concurrent
// tasks different labels.
std::string next_view_label() { return "view-" + std::to_string(++view_counter); }

bool on_navigation(const std::string& own_url, const std::string& target, const OpenExternal& open) {
  if (same_origin(target, own_url)) return true;
  open(target);
  return false;
}

void on_new_window(const WindowContext& ctx, const std::string& own_url, const std::string& requested) {
  if (same_origin(requested, own_url)) {
    // Posting lets the handler return before the window work starts, so the task holds copies of
    // its arguments.
    boost::asio::post(ctx.tasks, [ctx, requested] { open_view_window(ctx, requested); });
    return;
  }
  ctx.open_external(requested);
}

WindowSpec build_webview_window(const WindowContext& ctx, const std::string& label,
                                const std::string& url) {
  WindowSpec spec;
  spec.label = label;
  spec.url = url;
  spec.title = "Pelkrow";
  spec.background = kBackground;
  spec.init_script = page_init_script();
  // Both rules compare against the URL the window was built with.
  spec.on_navigation = [own = url, open = ctx.open_external](const std::string& target) {
    return on_navigation(own, target, open);
  };
  spec.on_new_window = [ctx, own = url](const std::string& requested) {
    on_new_window(ctx, own, requested);
  };
  return spec;
}

void open_view_window(const WindowContext& ctx, const std::string& url) {
  std::string label = next_view_label();
  ctx.app->post_main([ctx, label, url] {
    WindowSpec spec = build_webview_window(ctx, label, url);
    spec.size = kViewWindowSize;
    // Nobody waits for this result, so a failure is only logged; its label number stays used.
    if (auto error = ctx.app->build_window(spec)) log_line("could not open a window: " + one_line(*error));
  });
}

}  // namespace pelkrow
