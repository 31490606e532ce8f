/*
 * Ties the general tray start-up to the indicator implementation by passing make_indicator_tray as
 * the way to make the tray.
 */
#include "shell/app/tray_wiring.hpp"

#include "shell/platform/indicator/indicator_tray.hpp"
#include "shell/tray/tray_start.hpp"

namespace pelkrow {

void install_tray(const std::shared_ptr<AppHandle>& app, Runtime& runtime,
                  const std::filesystem::path& home) {
  start_tray(app, runtime.executor(), home, make_indicator_tray);
}

}  // namespace pelkrow
