#pragma once
#include "shell/supervisor/endpoint.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/beast/http/verb.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelkrow {

// What the Supervisor said: the status as received and the whole body.
struct SupervisorAnswer {
  std::uint16_t status = 0;
  std::string body;
};

// Bounds of one call. Connecting (name lookup included) and waiting for the
// response head are bounded separately; the body is bounded in time and size
// so a peer that stalls or floods it cannot hold the caller.
struct RequestLimits {
  std::chrono::steady_clock::duration connect = std::chrono::seconds(5);
  std::chrono::steady_clock::duration head = std::chrono::seconds(5);
  std::chrono::steady_clock::duration body = std::chrono::seconds(10);
  std::size_t body_bytes = 1024 * 1024;
};

// Where a Supervisor url points: the host as the url writes it (lower-cased
// name, canonical address) and the url's port, else its scheme's default.
// Nothing for a url without a host or a port. The url's path is not used.
struct SupervisorAddress {
  std::string host_text;
  std::uint16_t port = 0;
};
std::optional<SupervisorAddress> supervisor_address(std::string_view url);

// One HTTP/1.1 request without a body to `/api/v1{path}` of the Supervisor at
// `endpoint`, on a connection of its own. Every failure, a time or size bound
// included, gives nothing; any status is an answer. Never logs, never throws.
boost::asio::awaitable<std::optional<SupervisorAnswer>> supervisor_api_request(
    SupervisorEndpoint endpoint, boost::beast::http::verb method, std::string path,
    RequestLimits limits = {});

}  // namespace pelkrow
