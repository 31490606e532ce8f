#pragma once
#include <string>

namespace pelkrow {

// Hands an http or https address to the system browser (`xdg-open` with the
// URL as its only argument, not waited for); any other scheme is refused
// with "blocked navigation to {scheme}".
void open_external(const std::string& url);

}  // namespace pelkrow
