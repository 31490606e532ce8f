#pragma once
#include <string_view>

namespace pelkrow {

// Writes one diagnostic line, "[pelkrow-desktop] {message}", to standard error.
// Without a standard error (a desktop launch) the line is dropped silently.
void log_line(std::string_view message);

// True when PELKROW_DESKTOP_DEBUG exists in the environment (any value, empty too).
// Read once, at the first call, by whichever thread comes first.
bool debug_enabled();

}  // namespace pelkrow
