#pragma once
#include <string>
#include <string_view>

namespace pelkrow {

// Writes one diagnostic line, "[pelkrow-desktop] {message}", to standard error.
// Without a standard error (a desktop launch) the line is dropped silently.
void log_line(std::string_view message);

// A value from outside (a URL, a path, an error text) made safe to put into a
// log line: control characters, C1 controls and the Unicode line and
// paragraph separators are written as escapes ("\n", "\x1b", "\u2028"), so
// the value can neither end its line nor draw one of its own.
std::string one_line(std::string_view outside);

// True when PELKROW_DESKTOP_DEBUG exists in the environment (any value, empty too).
// Read once, at the first call, by whichever thread comes first.
bool debug_enabled();

}  // namespace pelkrow
