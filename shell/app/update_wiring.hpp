#pragma once
#include <string>
#include <variant>
#include <vector>

namespace pelkrow {

// The update endpoint templates this build carries, or why updates are off.
using UpdateSettingsResult = std::variant<std::vector<std::string>, std::string>;

UpdateSettingsResult updater_settings_from_build();

}  // namespace pelkrow
