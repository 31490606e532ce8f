#pragma once
// Forwards one page request to the Supervisor over a new HTTP/1.1 connection,
// with the Supervisor's real token, and streams the answer back.
#include "shell/server/http_types.hpp"
#include "shell/server/router/router.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/thread_pool.hpp>

#include <optional>
#include <vector>

namespace pelkrow {

// The page's connection with its read buffer and the parser that has read the
// request head (the body, if any, is still to come).
struct PageConnection {
  boost::asio::ip::tcp::socket& socket;
  boost::beast::flat_buffer& buffer;
  http::request_parser<http::buffer_body>& parser;
};

// The largest answer head taken from the Supervisor, well below the HTTP layer's
// 64 KiB limit on one header; a longer head is answered as no Supervisor.
inline constexpr std::uint32_t kMaxAnswerHeadSize = 64 * 1024;

struct ForwardOutcome {
  // Set when the proxy could not reach the Supervisor (or the path is bad):
  // the caller sends this answer. Otherwise the answer has been streamed.
  std::optional<Answer> answer;
  unsigned status = 0;       // what the page got, for the debug line
  bool keep_alive = false;   // the page connection may serve another request
};

// The headers the Supervisor gets: the page's, minus host, authorization,
// cookie and sec-websocket-protocol; then host, authorization "Bearer {token}"
// and the remaining subprotocol entries joined by ", ".
http::fields upstream_headers(const RequestHead& page, const std::string& host_value, const std::string& token);

// A target HTTP/1.1 can carry: visible ASCII only.
bool is_valid_request_target(std::string_view target);

// A connection to the first of `candidates` (a host name's addresses, in the
// resolver's order) that accepts one, in non-blocking mode; none when none does.
boost::asio::awaitable<std::optional<boost::asio::ip::tcp::socket>> connect_first_of(
    std::vector<boost::asio::ip::tcp::endpoint> candidates);

// After a 101 to the event-stream upgrade the page socket is handed to the tunnel
// and the outcome says not to keep the connection. Never throws: a failure ends
// this one exchange (logged once) with a 503, or by closing the page connection
// when part of the answer has already gone to the page.
boost::asio::awaitable<ForwardOutcome> forward_to_supervisor(PageConnection page, const Forward& forward,
                                                             boost::asio::thread_pool& blocking);

}  // namespace pelkrow
