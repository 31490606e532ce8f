#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/platform/api/window_spec.hpp"

namespace pelkrow {

// The desktop framework as the shell's logic sees it. No GTK type appears
// here, so the logic above it is tested without a display. Every member of
// WindowHandle and AppHandle except `post_main` must be called on the main thread.

class WindowHandle {
 public:
  virtual ~WindowHandle() = default;
  virtual std::string label() const = 0;
  virtual bool is_visible() const = 0;
  virtual void show() = 0;
  virtual void unminimize() = 0;
  virtual void minimize() = 0;
  virtual void set_focus() = 0;
  // Runs `script` in the window's main frame; gives an error text when the
  // framework refuses it.
  virtual std::optional<std::string> eval(std::string_view script) = 0;
};

class AppHandle {
 public:
  virtual ~AppHandle() = default;
  // Queues `work` for the main thread; callable from any thread.
  virtual void post_main(std::function<void()> work) = 0;
  // The open window with this label, or null.
  virtual std::shared_ptr<WindowHandle> window(std::string_view label) = 0;
  // Ends the event loop; the Exit handling runs, then the process ends with `code`.
  virtual void exit(int code) = 0;
  // Builds and shows a window with its web view; gives an error text when it
  // cannot. Main thread.
  virtual std::optional<std::string> build_window(const WindowSpec& spec) {
    (void)spec;
    return std::string("this application cannot open windows");
  }
  // Starts the web content's helper processes ahead of the first window, which
  // then uses them; nothing the user sees changes. Main thread.
  virtual void prepare_web_content() {}
};

}  // namespace pelkrow
