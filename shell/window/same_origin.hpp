#pragma once
#include <string_view>

namespace pelkrow {

// True when both URLs parse and share scheme, host (both absent, or equal)
// and port (explicit or the scheme's default; both absent counts as equal).
bool same_origin(std::string_view a, std::string_view b);

}  // namespace pelkrow
