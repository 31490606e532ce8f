#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace pelkrow {

// Turns a framework accelerator ("CmdOrCtrl+M", "Alt+CmdOrCtrl+M") into GTK's
// notation ("<Control>m", "<Alt><Control>m"); nothing when a part is unknown.
std::optional<std::string> gtk_accelerator_text(std::string_view accelerator);

}  // namespace pelkrow
