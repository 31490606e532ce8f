#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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
  // Tests only: stands for an older transfer library. Given an option's name
  // ("CURLOPT_PROTOCOLS_STR"), an answer replaces setting it: 0 accepted
  // without effect, anything else refused with that code.
  std::function<std::optional<int>(std::string_view option)> library_answer;
};

struct FetchResult {
  std::optional<std::string> body;  // set on a 200 answer within the limits
  std::string error;                // why not, otherwise
};

// GET `url` over HTTPS with peer and host verification, following redirects
// only to https addresses, within `limits`. Refuses to fetch when the
// transfer library refuses any of its options, and refuses an answer whose
// final address is not https. Blocking; any thread.
FetchResult https_get(const std::string& url, const FetchLimits& limits, const FetchTrust& trust = {},
                      const std::string& user_agent = "pelkrow-desktop");

}  // namespace pelkrow
