/*
 * Checks a Node.js version text against the minimum by comparing its major and minor numbers.
 */
#include "shell/supervisor/node_version.hpp"

#include <cstdint>
#include <optional>

namespace pelkrow {

namespace {

// Decimal digits with an optional leading "+", fitting in 32 bits.
std::optional<std::uint32_t> parse_u32(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Tested after each digit, so value fits in 32 bits before the next step and the 64-bit
    // product cannot overflow.
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

bool node_version_ok(std::string_view out) {
  if (out.empty() || out.front() != 'v') return false;
  out.remove_prefix(1);
  const auto dot = out.find('.');
  if (dot == std::string_view::npos) return false;
  const auto rest = out.substr(dot + 1);
  const auto major = parse_u32(out.substr(0, dot));
  // Without a second dot the whole rest is the minor: v22.12 passes, v22.9.1 gives 9 and fails,
  // v22.12-rc does not parse.
  const auto minor = parse_u32(rest.substr(0, rest.find('.')));
  if (!major || !minor) return false;
  return *major > kMinNodeMajor || (*major == kMinNodeMajor && *minor >= kMinNodeMinor);
}

}  // namespace pelkrow
