/*
 * Sends one HTTP request to the Supervisor and returns the status and body, or nullopt when a step
 * fails. supervisor_api_request puts the work on a new strand, where request_on_strand takes the
 * URL apart with target_of, connects, sends a request without a body and reads the answer. Host
 * names go through resolve_until first, while address literals are connected to directly. The URL
 * supplies host and port; the request path is "/api/v1" plus the caller's path.
 */
#include "shell/tray/supervisor_client.hpp"

#include "shell/common/process_guards.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include <memory>

namespace pelkrow {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
// With as_tuple a failed operation hands back its error code instead of throwing, so the code
// below can test `ec` and return nullopt.
constexpr auto tuple_awaitable = asio::as_tuple(asio::use_awaitable);

// Where to connect and what the `host` field says.
struct Target {
  std::string host_text;             // as the URL's serialisation writes it
  std::optional<asio::ip::address> address;  // set for address literals
  std::uint16_t port = 0;
};

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (iequals(scheme, "http") || iequals(scheme, "ws")) return 80;
  if (iequals(scheme, "https") || iequals(scheme, "wss")) return 443;
  if (iequals(scheme, "ftp")) return 21;
  return std::nullopt;
}

// A missing or empty port falls back to the scheme's default. One that is given but is not a
// number up to 65535 gives nullopt, not the default.
std::optional<std::uint16_t> port_of(const boost::urls::url_view& url) {
  if (url.has_port() && !url.port().empty()) {
    unsigned long value = 0;
    for (char c : url.port()) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + unsigned(c - '0');
      // Tested after every digit, so `value` cannot exceed 655359 and does not overflow, however
      // long the text is.
      if (value > 65535) return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
  }
  return default_port(url.scheme());
}

std::optional<Target> target_of(std::string_view url_text) {
  auto parsed = boost::urls::parse_uri(url_text);
  if (!parsed) return std::nullopt;
  const boost::urls::url_view url = *parsed;
  Target target;
  switch (url.host_type()) {
    case boost::urls::host_type::ipv4: {
      asio::ip::address_v4 v4(url.host_ipv4_address().to_bytes());
      target.address = v4;
      target.host_text = v4.to_string();
      break;
    }
    case boost::urls::host_type::ipv6: {
      asio::ip::address_v6 v6(url.host_ipv6_address().to_bytes());
      target.address = v6;
      // The brackets keep the colons of the address apart from the one before the port, as in
      // [::1]:80.
      target.host_text = "[" + v6.to_string() + "]";
      break;
    }
    case boost::urls::host_type::name: {
      std::string name = url.host_name();
      if (name.empty()) return std::nullopt;
      for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
      target.host_text = std::move(name);
      break;
    }
    default:
      return std::nullopt;
  }
  auto port = port_of(url);
  if (!port) return std::nullopt;
  target.port = *port;
  return target;
}

// A field value may hold visible characters, blanks and bytes above 0x7f;
// anything else (CR, LF, NUL, DEL) could split the request.
bool valid_field_value(std::string_view value) {
  for (unsigned char c : value)
    if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
  return true;
}

// Stricter than valid_field_value: a space is refused as well, because in the request line it
// would end the target.
bool valid_request_target(std::string_view target) {
  for (unsigned char c : target)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

// Resolves `host` through the io_context's resolver, giving up at `deadline`
// even when the system's lookup is still running: the lookup then finishes on
// its own and its result is dropped.
asio::awaitable<std::optional<tcp::resolver::results_type>> resolve_until(
    std::string host, std::uint16_t port, Clock::time_point deadline) {
  auto ex = co_await asio::this_coro::executor;
  struct Lookup {
    explicit Lookup(const asio::any_io_executor& e) : resolver(e), timer(e) {}
    tcp::resolver resolver;
    asio::steady_timer timer;
    bool done = false;
    std::optional<tcp::resolver::results_type> results;
  };
  // Shared with the handler, which may run after the coroutine has given up at the deadline; its
  // copy keeps the resolver, the timer and the results alive until then.
  auto lookup = std::make_shared<Lookup>(ex);
  lookup->timer.expires_at(deadline);
  lookup->resolver.async_resolve(
      host, std::to_string(port),
      [lookup](beast::error_code ec, tcp::resolver::results_type results) {
        lookup->done = true;
        if (!ec && !results.empty()) lookup->results = std::move(results);
        lookup->timer.cancel();
      });
  // The coroutine waits on the timer alone: either the deadline passes or the handler's cancel()
  // ends the wait. Both run on one strand, so the handler cannot run before this wait is pending;
  // otherwise its cancel() would find nothing to end.
  co_await lookup->timer.async_wait(tuple_awaitable);
  // `done` decides here, not the outcome of the wait, so a lookup that finished just as time ran
  // out still counts.
  if (!lookup->done) {
    lookup->resolver.cancel();
    co_return std::nullopt;
  }
  co_return lookup->results;
}

// Runs on a strand of its own, so the lookup's handler and this coroutine
// never touch the shared lookup state at the same time.
asio::awaitable<std::optional<SupervisorAnswer>> request_on_strand(
    SupervisorEndpoint endpoint, http::verb method, std::string path, RequestLimits limits) {
  auto target = target_of(endpoint.url);
  if (!target) co_return std::nullopt;

  // One deadline covers the lookup and the connection together, so a slow lookup leaves less time
  // to connect.
  const auto connect_deadline = Clock::now() + limits.connect;
  auto ex = co_await asio::this_coro::executor;
  beast::tcp_stream stream(ex);
  stream.expires_at(connect_deadline);
  if (target->address) {
    const tcp::endpoint peer(*target->address, target->port);
    auto [ec] = co_await stream.async_connect(peer, tuple_awaitable);
    if (ec) co_return std::nullopt;
  } else {
    auto lookup = resolve_until(target->host_text, target->port, connect_deadline);
    auto resolved = co_await std::move(lookup);
    if (!resolved) co_return std::nullopt;
    auto [ec, ignored] = co_await stream.async_connect(*resolved, tuple_awaitable);
    if (ec) co_return std::nullopt;
  }
  // async_connect opens the socket, so its descriptor cannot be marked before this point.
  set_close_on_exec(stream.socket().native_handle());

  const std::string request_target = "/api/v1" + path;
  const std::string host = target->host_text + ":" + std::to_string(target->port);
  const std::string authorization = "Bearer " + endpoint.token;
  // Checked before anything is written, since a line break in the path or the token would add
  // lines of its own to the request.
  if (!valid_request_target(request_target) || !valid_field_value(host) ||
      !valid_field_value(authorization))
    co_return std::nullopt;

  // 11 is how Beast writes HTTP/1.1, a version that requires the host field set below.
  http::request<http::empty_body> request{method, request_target, 11};
  request.set("host", host);
  request.set("authorization", authorization);

  // This limit runs across both sending the request and reading the response header; it is not
  // renewed between them.
  stream.expires_after(limits.head);
  {
    auto [ec, n] = co_await http::async_write(stream, request, tuple_awaitable);
    if (ec) co_return std::nullopt;
  }
  // Reading the header may already take in part of the body. Those bytes wait in `buffer`, so the
  // second read has to use the same buffer and parser.
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  // A body over the limit makes a read fail, so the caller gets nullopt and not a shortened body.
  parser.body_limit(limits.body_bytes);
  {
    auto [ec, n] = co_await http::async_read_header(stream, buffer, parser, tuple_awaitable);
    if (ec) co_return std::nullopt;
  }
  stream.expires_after(limits.body);
  {
    auto [ec, n] = co_await http::async_read(stream, buffer, parser, tuple_awaitable);
    if (ec) co_return std::nullopt;
  }
  // The answer is complete by now, so an error while shutting down is ignored.
  beast::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_both, ignored);

  auto response = parser.release();
  co_return SupervisorAnswer{static_cast<std::uint16_t>(response.result_int()),
                             std::move(response.body())};
}

}  // namespace

// Goes through the same target_of as the requests, so it gives the host and port they connect to.
// An IPv6 host keeps its brackets.
std::optional<SupervisorAddress> supervisor_address(std::string_view url) {
  auto target = target_of(url);
  if (!target) return std::nullopt;
  return SupervisorAddress{target->host_text, target->port};
}

asio::awaitable<std::optional<SupervisorAnswer>> supervisor_api_request(
    SupervisorEndpoint endpoint, http::verb method, std::string path, RequestLimits limits) {
  try {
    // Awaited operations are made in statements of their own: GCC 12 may
    // destroy the temporaries of a full-expression holding a co_await twice.
    auto home = co_await asio::this_coro::executor;
    auto strand = asio::make_strand(home);
    auto request = request_on_strand(std::move(endpoint), method, std::move(path), limits);
    // The request runs on the strand, while its result resumes this coroutine on the caller's own
    // executor.
    auto on_strand = asio::co_spawn(strand, std::move(request), asio::use_awaitable);
    auto answer = co_await std::move(on_strand);
    co_return answer;
  } catch (...) {
    // Exceptions such as a failed allocation end up here, so the caller has a single kind of
    // failure to handle.
    co_return std::nullopt;
  }
}

}  // namespace pelkrow
