#include "shell/app/update_wiring.hpp"

namespace pelkrow {

// The bundle has no updater section: no endpoints, no public key.
UpdateSettingsResult updater_settings_from_build() {
  return std::string("no update endpoint or signing key in this build");
}

}  // namespace pelkrow
