#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelkrow {

// A semantic version (MAJOR.MINOR.PATCH, optional pre-release and build parts).
struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers; empty: a release
  std::string build;                     // ignored by the order
};

// Strict: no leading "v", no leading zeros in numbers, no empty identifiers.
std::optional<SemVer> parse_semver(std::string_view text);

// Precedence order: the numbers, then a pre-release before its release, then
// the pre-release identifiers one by one (numbers below words, numbers by
// value, words by bytes, a shorter list first). Build parts do not count.
std::strong_ordering compare_semver(const SemVer& a, const SemVer& b);

}  // namespace pelkrow
