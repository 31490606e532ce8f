#pragma once
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace pelkrow {

// How much one fetch may take.
struct FetchLimits {
  std::size_t max_bytes = 64 * 1024;
  std::chrono::milliseconds total{std::chrono::seconds(60)};
  std::chrono::milliseconds connect{std::chrono::seconds(20)};
};

// Extra trust for tests only: a throwaway certificate authority in place of
// the system store, and "host:port:to-host:to-port" connection overrides.
// Shipped builds leave both empty and trust the system store alone.
struct FetchTrust {
  std::string ca_file;
  std::vector<std::string> connect_to;
};

struct FetchResult {
  std::optional<std::string> body;  // set on a 200 answer within the limits
  std::string error;                // why not, otherwise
};

// GET `url` over HTTPS with peer and host verification, following redirects
// only to https addresses, within `limits`. Blocking; any thread.
FetchResult https_get(const std::string& url, const FetchLimits& limits, const FetchTrust& trust = {},
                      const std::string& user_agent = "pelkrow-desktop");

}  // namespace pelkrow
