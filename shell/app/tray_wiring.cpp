#include "shell/app/tray_wiring.hpp"

namespace pelkrow {

// Until the tray lands the shell runs without one.
void install_tray(const std::shared_ptr<AppHandle>&, Runtime&, const std::filesystem::path&) {}

}  // namespace pelkrow
