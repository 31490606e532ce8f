#pragma once
#include <functional>

namespace pelkrow {

// Runs work on the main thread, where every window, menu and tray call must be
// made. Tasks on the async runtime use it to reach the desktop framework.
class MainThread {
 public:
  virtual ~MainThread() = default;
  virtual void post(std::function<void()> work) = 0;
};

}  // namespace pelkrow
