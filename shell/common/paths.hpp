#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace pelkrow {

// A path's text for log lines and status members: anything that is not valid
// UTF-8 becomes U+FFFD.
std::string display_text(const std::filesystem::path& path);

// Replaces every invalid UTF-8 sequence of `bytes` with U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace pelkrow
