#pragma once
// Where the Supervisor's URL says to connect, and the `host` value to send it.
#include <optional>
#include <string>
#include <string_view>

namespace pelkrow {

struct UpstreamTarget {
  std::string host;        // as written; an IPv6 address without its brackets
  unsigned short port = 0; // explicit, or the scheme's default
  std::string host_value;  // host, plus ":port" only when the URL names a non-default port
};

// Nothing when the URL does not parse, has no host, or has no usable port.
std::optional<UpstreamTarget> upstream_target(std::string_view url);

}  // namespace pelkrow
