#pragma once
#include <string_view>

namespace pelkrow {

inline constexpr unsigned kMinNodeMajor = 22;
inline constexpr unsigned kMinNodeMinor = 12;

// True when `node --version` output (already trimmed) reads "v<major>.<minor>…"
// with a version of at least 22.12.
bool node_version_ok(std::string_view trimmed_output);

}  // namespace pelkrow
