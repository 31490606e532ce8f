#include "shell/server/proxy/forward.hpp"

#include "shell/common/log.hpp"
#include "shell/runtime/runtime.hpp"
#include "shell/server/body_read.hpp"
#include "shell/server/proxy/subprotocols.hpp"
#include "shell/server/request_terms.hpp"
#include "shell/server/proxy/tunnel.hpp"
#include "shell/server/proxy/upstream_target.hpp"
#include "shell/server/router/answers.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <array>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <unordered_map>

namespace pelkrow {

namespace asio = boost::asio;
namespace beast = boost::beast;
using asio::ip::tcp;

namespace {

constexpr std::size_t kBodyChunk = 8192;
bool is_header_value(std::string_view v) {
  for (char c : v) {
    auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != 0x09) || b == 0x7F) return false;
  }
  return true;
}

bool is_removed(std::string_view name) {
  return beast::iequals(name, "host") || beast::iequals(name, "authorization") ||
         beast::iequals(name, "cookie") || beast::iequals(name, "sec-websocket-protocol");
}

// Header names compare without regard to ASCII case.
struct HeaderNameHash {
  std::size_t operator()(std::string_view name) const noexcept {
    std::size_t h = 14695981039346656037ull;
    for (char c : name) h = (h ^ static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c)) * 1099511628211ull;
    return h;
  }
};
struct HeaderNameEqual {
  bool operator()(std::string_view a, std::string_view b) const noexcept { return beast::iequals(a, b); }
};
constexpr std::size_t kScanNames = 32;

// Opens `socket` for `protocol` already close-on-exec, so that no child started
// meanwhile on another thread can inherit it.
void open_close_on_exec(tcp::socket& socket, const tcp& protocol, boost::system::error_code& ec) {
  const int fd = ::socket(protocol.family(), SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) {
    ec.assign(errno, boost::system::system_category());
    return;
  }
  socket.assign(protocol, fd, ec);
  if (ec) ::close(fd);
}

// Starts a connect without waiting: asio's own connect waits for the
// handshake in a blocking poll, which would hold up every connection of this
// loop while a busy Supervisor's backlog is full.
void start_connect(tcp::socket& socket, const tcp::endpoint& endpoint, boost::system::error_code& ec) {
  if (::connect(socket.native_handle(), endpoint.data(), static_cast<socklen_t>(endpoint.size())) == 0) return;
  ec.assign(errno, boost::system::system_category());
}

// Whether a started connect has finished: a loopback handshake usually has by
// the time connect returns, and then the task goes straight on (a wait for
// it would cost a trip through the loop).
bool connected_now(tcp::socket& socket) {
  pollfd ready{socket.native_handle(), POLLOUT, 0};
  return ::poll(&ready, 1, 0) == 1 && (ready.revents & (POLLERR | POLLHUP)) == 0;
}

}  // namespace

asio::awaitable<std::optional<tcp::socket>> connect_first_of(std::vector<tcp::endpoint> candidates) {
  auto executor = co_await asio::this_coro::executor;
  for (const auto& endpoint : candidates) {
    tcp::socket socket(executor);
    boost::system::error_code connect_ec;
    open_close_on_exec(socket, endpoint.protocol(), connect_ec);
    if (!connect_ec) socket.non_blocking(true, connect_ec);
    if (!connect_ec) start_connect(socket, endpoint, connect_ec);
    if (connect_ec == asio::error::in_progress || connect_ec == asio::error::would_block) {
      connect_ec = {};
      // With one address there is nothing to fall back on: the connect goes on
      // while the request is written, and the first send waits for it or
      // reports its failure.
      if (candidates.size() == 1) co_return std::optional<tcp::socket>(std::move(socket));
      if (!connected_now(socket)) {  // still going, or failed: the wait ends either way
        co_await socket.async_wait(tcp::socket::wait_write, asio::redirect_error(asio::use_awaitable, connect_ec));
        int error = 0;
        socklen_t length = sizeof error;
        if (!connect_ec && ::getsockopt(socket.native_handle(), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
          error = errno;
        if (!connect_ec && error != 0) connect_ec.assign(error, boost::system::system_category());
      }
    }
    if (!connect_ec) co_return std::optional<tcp::socket>(std::move(socket));
  }
  co_return std::nullopt;
}

namespace {

// Opens a connection to the target: an IP address directly, a name through a
// lookup on the blocking pool, trying each address in turn. The socket comes
// back in non-blocking mode.
asio::awaitable<std::optional<tcp::socket>> connect_upstream(const UpstreamTarget& target,
                                                            asio::thread_pool& blocking) {
  std::vector<tcp::endpoint> candidates;
  boost::system::error_code ec;
  auto address = asio::ip::make_address(target.host, ec);
  if (!ec) {
    candidates.emplace_back(address, target.port);
  } else {
    try {
      // A named job: GCC 12 mishandles non-trivial temporaries inside co_await.
      auto lookup = [host = target.host, port = target.port] {
        asio::io_context lookup_io;
        tcp::resolver resolver(lookup_io);
        std::vector<tcp::endpoint> found;
        boost::system::error_code lookup_ec;
        for (const auto& entry : resolver.resolve(host, std::to_string(port), lookup_ec))
          found.push_back(entry.endpoint());
        return found;
      };
      candidates = co_await run_blocking(blocking, std::move(lookup));
    } catch (...) {
      candidates.clear();
    }
  }
  co_return co_await connect_first_of(std::move(candidates));
}

// Writes what the serializer holds now: straight away while the socket takes
// it, the rest through the runtime. Mostly it all goes at once, which saves the
// trip through the runtime's queue that a completed asynchronous write costs.
template <class Serializer>
asio::awaitable<boost::system::error_code> write_now(tcp::socket& socket, Serializer& sr) {
  boost::system::error_code ec;
  if (!socket.non_blocking()) socket.non_blocking(true, ec);
  if (!ec) http::write(socket, sr, ec);
  if (ec == asio::error::would_block || ec == asio::error::try_again) {
    ec = {};
    co_await http::async_write(socket, sr, asio::redirect_error(asio::use_awaitable, ec));
  }
  if (ec == http::error::need_buffer) ec = {};
  co_return ec;
}

// Streams the page's request body into the upstream serializer, chunk by chunk.
asio::awaitable<bool> send_request(PageConnection page, tcp::socket& upstream,
                                   http::request<http::buffer_body>& request, bool with_body) {
  boost::system::error_code ec;
  http::request_serializer<http::buffer_body> sr{request};
  // The head goes alone only when no body bytes are at hand; otherwise it
  // leaves together with the first piece, in one send.
  if (with_body && !page.parser.is_done() && page.buffer.size() == 0) {
    co_await http::async_write_header(upstream, sr, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return false;
  }
  std::array<char, kBodyChunk> buf;
  auto& in = page.parser.get().body();
  do {
    if (with_body && !page.parser.is_done()) {
      in.data = buf.data();
      in.size = buf.size();
      ec = co_await read_body_piece(page.socket, page.buffer, page.parser);
      if (ec) co_return false;
      request.body().data = buf.data();
      request.body().size = buf.size() - in.size;
      request.body().more = !page.parser.is_done();
      if (request.body().size == 0 && request.body().more) continue;  // only framing was parsed
    } else {
      request.body().data = nullptr;
      request.body().size = 0;
      request.body().more = false;
    }
    ec = co_await write_now(upstream, sr);
    if (ec) co_return false;
  } while (!sr.is_done());
  co_return true;
}

// Streams the rest of the upstream answer's body to the page after its head.
asio::awaitable<bool> relay_answer(tcp::socket& page, tcp::socket& upstream, beast::flat_buffer& upstream_buffer,
                                   http::response_parser<http::buffer_body>& parser) {
  boost::system::error_code ec;
  auto& answer = parser.get();
  http::response_serializer<http::buffer_body> sr{answer};
  // As for the request: the head waits for body bytes only when they are already here.
  if (!parser.is_done() && upstream_buffer.size() == 0) {
    co_await http::async_write_header(page, sr, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return false;
  }
  std::array<char, kBodyChunk> buf;
  do {
    if (!parser.is_done()) {
      answer.body().data = buf.data();
      answer.body().size = buf.size();
      ec = co_await read_body_piece(upstream, upstream_buffer, parser);
      if (ec) co_return false;  // the body broke off: the page sees its connection end
      answer.body().size = buf.size() - answer.body().size;
      answer.body().data = buf.data();
      answer.body().more = !parser.is_done();
      if (answer.body().size == 0 && answer.body().more) continue;  // only framing was parsed
    } else {
      answer.body().data = nullptr;
      answer.body().size = 0;
      answer.body().more = false;
    }
    ec = co_await write_now(page, sr);
    if (ec) co_return false;
  } while (!sr.is_done());
  co_return true;
}

// An answer to HEAD is its head alone: whatever framing it names (a length, or
// chunks whose closing "0" the serializer would add), no body bytes follow.
asio::awaitable<bool> relay_head_only(tcp::socket& page, http::response<http::buffer_body>& answer) {
  boost::system::error_code ec;
  http::response_serializer<http::buffer_body> sr{answer};
  co_await http::async_write_header(page, sr, asio::redirect_error(asio::use_awaitable, ec));
  co_return !ec;
}

std::string take_buffered(beast::flat_buffer& buffer) {
  std::string bytes(static_cast<const char*>(buffer.data().data()), buffer.size());
  buffer.consume(buffer.size());
  return bytes;
}

}  // namespace

bool is_valid_request_target(std::string_view target) {
  if (target.empty()) return false;
  for (char c : target) {
    auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b >= 0x7F) return false;
  }
  return true;
}

http::fields upstream_headers(const RequestHead& page, const std::string& host_value, const std::string& token) {
  // Names in the order of their first appearance, each with all its values in
  // order: every kept field is chained behind the first field of its name, so
  // the work stays linear however many headers the page sends.
  struct Kept {
    std::string_view name;
    std::string_view value;
    std::size_t next;
  };
  constexpr std::size_t kEnd = static_cast<std::size_t>(-1);
  std::vector<Kept> kept;
  std::vector<std::pair<std::size_t, std::size_t>> names;  // first and last field of each name
  std::unordered_map<std::string_view, std::size_t, HeaderNameHash, HeaderNameEqual> index;
  for (const auto& field : page) {
    std::string_view name = field.name_string();
    if (is_removed(name)) continue;
    const std::size_t at = kept.size();
    kept.push_back({name, field.value(), kEnd});
    std::size_t* known = nullptr;
    // A short head is scanned; a long one gets a hash index.
    if (names.size() < kScanNames) {
      for (auto& n : names)
        if (beast::iequals(kept[n.first].name, name)) known = &n.second;
    } else {
      if (index.empty())
        for (std::size_t i = 0; i < names.size(); ++i) index.emplace(kept[names[i].first].name, i);
      auto [it, added] = index.emplace(name, names.size());
      if (!added) known = &names[it->second].second;
    }
    if (known) {
      kept[*known].next = at;
      *known = at;
    } else {
      names.emplace_back(at, at);
    }
  }

  http::fields out;
  for (const auto& n : names)
    for (std::size_t i = n.first; i != kEnd; i = kept[i].next) out.insert(kept[n.first].name, kept[i].value);
  if (is_header_value(host_value)) out.insert(http::field::host, host_value);
  std::string bearer = "Bearer " + token;
  if (is_header_value(bearer)) out.insert(http::field::authorization, bearer);
  auto entries = offered_subprotocols(page);
  if (!entries.empty()) {
    std::string joined;
    for (const auto& e : entries) {
      if (!joined.empty()) joined += ", ";
      joined += e;
    }
    out.insert(http::field::sec_websocket_protocol, joined);
  }
  return out;
}

namespace {

// Closes a connection whose exchange is complete (the whole request sent, the
// whole answer read) without the close handshake: nothing is left to say on it,
// and an orderly close from this side would park it in TIME_WAIT here, where
// thousands of them make every new connect() slow.
void close_after_exchange(tcp::socket& upstream) {
  boost::system::error_code ignored;
  upstream.set_option(asio::socket_base::linger(true, 0), ignored);
  upstream.close(ignored);
}

ForwardOutcome outcome_of(Answer answer) {
  ForwardOutcome out;
  out.status = answer.result_int();
  out.answer = std::move(answer);
  return out;
}

// The exchange itself; `page_written` turns true once bytes have gone to the page.
asio::awaitable<ForwardOutcome> exchange(PageConnection page, const Forward& forward, asio::thread_pool& blocking,
                                         bool& page_written) {
  const auto& head = page.parser.get();
  auto target = upstream_target(forward.endpoint.url);
  if (!target) co_return outcome_of(supervisor_unavailable(forward.events));
  auto upstream = co_await connect_upstream(*target, blocking);
  if (!upstream) co_return outcome_of(supervisor_unavailable(forward.events));
  // A request without a body leaves in one send, which Nagle's rule never
  // holds back; a streamed body or a tunnel sends small pieces after it.
  if (forward.events || !page.parser.is_done()) {
    boost::system::error_code ignored;
    upstream->set_option(tcp::no_delay(true), ignored);
  }
  if (!is_valid_request_target(forward.path_and_query))
    co_return outcome_of(json_error(http::status::bad_request, "bad_request", "Bad path"));

  http::request<http::buffer_body> request;
  // The fields first: they also hold the method and target texts set after them.
  static_cast<http::fields&>(request) = upstream_headers(head, target->host_value, forward.endpoint.token);
  request.version(11);
  if (head.method() != http::verb::unknown) request.method(head.method());
  else request.method_string(head.method_string());
  request.target(forward.path_and_query);

  // For the event stream the request is only its head; the page's upgraded
  // connection is kept for the tunnel.
  if (!co_await send_request(page, *upstream, request, !forward.events))
    co_return outcome_of(supervisor_unavailable(forward.events));

  beast::flat_buffer upstream_buffer;
  std::optional<http::response_parser<http::buffer_body>> reading;
  boost::system::error_code ec;
  for (;;) {
    reading.emplace();
    reading->body_limit(boost::none);
    reading->header_limit(kMaxAnswerHeadSize);
    if (head.method() == http::verb::head) reading->skip(true);
    co_await http::async_read_header(*upstream, upstream_buffer, *reading,
                                     asio::redirect_error(asio::use_awaitable, ec));
    // Cut off, malformed or over the bound: no answer to pass on.
    if (ec) co_return outcome_of(supervisor_unavailable(forward.events));
    unsigned code = reading->get().result_int();
    // An interim answer (100 Continue) is skipped: the page gets the final one.
    if (code < 100 || code >= 200 || code == 101) break;
  }
  auto& parser = *reading;
  parser.eager(true);

  auto& answer = parser.get();
  ForwardOutcome out;
  out.status = answer.result_int();
  page_written = true;

  if (out.status == 101) {
    boost::system::error_code write_ec;
    http::response_serializer<http::buffer_body> sr{answer};
    answer.body().data = nullptr;
    answer.body().size = 0;
    answer.body().more = false;
    co_await http::async_write_header(page.socket, sr, asio::redirect_error(asio::use_awaitable, write_ec));
    if (!write_ec && forward.events) {
      // Named first: GCC 12 mishandles non-trivial temporaries inside co_await.
      std::string to_upstream = take_buffered(page.buffer);
      std::string to_page = take_buffered(upstream_buffer);
      // The tunnel goes on as a task of its own on the same executor, and this
      // one ends here: the connection's buffers and parsers are not kept for
      // the stream's whole life.
      auto executor = page.socket.get_executor();
      asio::co_spawn(executor,
                     tunnel_upgrade(std::move(page.socket), std::move(to_upstream), std::move(*upstream),
                                    std::move(to_page)),
                     asio::detached);
    }
    out.keep_alive = false;
    co_return out;
  }

  // Agent-made files served through the API must not run as pages of this
  // origin: no sniffing, and a sandbox unless the Supervisor chose a policy.
  if (answer.find("x-content-type-options") == answer.end()) answer.set("x-content-type-options", "nosniff");
  if (answer.find("content-security-policy") == answer.end()) answer.set("content-security-policy", "sandbox");

  const bool complete = head.method() == http::verb::head
                            ? co_await relay_head_only(page.socket, answer)
                            : co_await relay_answer(page.socket, *upstream, upstream_buffer, parser);
  if (complete) close_after_exchange(*upstream);
  out.keep_alive = complete && head.keep_alive() && !answer.need_eof();
  co_return out;
}

}  // namespace

asio::awaitable<ForwardOutcome> forward_to_supervisor(PageConnection page, const Forward& forward,
                                                      asio::thread_pool& blocking) {
  bool page_written = false;
  std::string failure;
  try {
    co_return co_await exchange(page, forward, blocking, page_written);
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown error";
  }
  // Whatever went wrong ends this one exchange only.
  log_line("forwarding " + one_line(forward.path_and_query) + " failed: " + one_line(failure));
  if (page_written) co_return ForwardOutcome{std::nullopt, 0, false};
  ForwardOutcome out = outcome_of(supervisor_unavailable(forward.events));
  out.answer->keep_alive(false);
  co_return out;
}

}  // namespace pelkrow
