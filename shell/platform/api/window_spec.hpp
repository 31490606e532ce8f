#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pelkrow {

struct Rgba {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
};

// Logical pixels.
struct LogicalSize {
  int width = 0;
  int height = 0;
};

// Everything the framework needs to build one window with its web view.
struct WindowSpec {
  std::string label;
  std::string url;
  std::string title;
  Rgba background;
  // Runs in the main frame only, before the page's own scripts, on every load.
  std::string init_script;
  LogicalSize size{800, 600};
  std::optional<LogicalSize> min_size;
  // Each navigation of the window: true lets it go on. Main thread.
  std::function<bool(const std::string& url)> on_navigation;
  // A page asked for a new window. The web view's own pop-up is always
  // refused; this decides what happens instead. Main thread, must not block.
  std::function<void(const std::string& url)> on_new_window;
};

}  // namespace pelkrow
