// The [updates] table of the user's config.toml, read from any bytes. Every
// refusal names the line and column it stopped at.
#include "shell/updater/update_settings.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Ends with " at line N, column M" (N and M digits).
bool ends_with_position(std::string_view error) {
  auto digits_at_end = [](std::string_view& s) {
    std::size_t n = 0;
    while (n < s.size() && s[s.size() - 1 - n] >= '0' && s[s.size() - 1 - n] <= '9') ++n;
    s.remove_suffix(n);
    return n > 0;
  };
  auto drop = [](std::string_view& s, std::string_view tail) {
    if (s.size() < tail.size() || s.substr(s.size() - tail.size()) != tail) return false;
    s.remove_suffix(tail.size());
    return true;
  };
  return digits_at_end(error) && drop(error, ", column ") && digits_at_end(error) && drop(error, " at line ") &&
         !error.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto read = pelkrow::parse_update_settings(text);
  if (const auto* error = std::get_if<std::string>(&read))
    if (!ends_with_position(*error)) std::abort();
  return 0;
}
