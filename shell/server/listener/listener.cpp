#include "shell/server/listener/listener.hpp"

#include "shell/common/log.hpp"
#include "shell/common/process_guards.hpp"
#include "shell/runtime/runtime.hpp"
#include "shell/server/listener/connection_limits.hpp"
#include "shell/server/listener/waiting_connections.hpp"
#include "shell/server/body_read.hpp"
#include "shell/server/http_types.hpp"
#include "shell/server/notify/notify.hpp"
#include "shell/server/proxy/forward.hpp"
#include "shell/server/request_terms.hpp"
#include "shell/server/router/answers.hpp"
#include "shell/server/router/router.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <array>

namespace pelkrow {

namespace asio = boost::asio;
namespace beast = boost::beast;
using asio::ip::tcp;

namespace {

constexpr std::size_t kChunk = 8192;

using RequestParser = http::request_parser<http::buffer_body>;

// Reads and drops whatever is left of the request body, so the next request
// on a kept-alive connection starts where it should.
asio::awaitable<bool> discard_body(tcp::socket& socket, beast::flat_buffer& buffer, RequestParser& parser) {
  std::array<char, kChunk> scratch;
  while (!parser.is_done()) {
    parser.get().body().data = scratch.data();
    parser.get().body().size = scratch.size();
    if (co_await read_body_piece(socket, buffer, parser)) co_return false;
  }
  co_return true;
}

// Reads the body into memory, giving nothing once more than `limit` bytes arrived.
asio::awaitable<std::optional<std::string>> read_bounded_body(tcp::socket& socket, beast::flat_buffer& buffer,
                                                              RequestParser& parser, std::size_t limit,
                                                              bool& broken) {
  std::string body;
  std::array<char, kChunk> chunk;
  while (!parser.is_done()) {
    parser.get().body().data = chunk.data();
    parser.get().body().size = chunk.size();
    if (co_await read_body_piece(socket, buffer, parser)) {
      broken = true;
      co_return std::nullopt;
    }
    body.append(chunk.data(), chunk.size() - parser.get().body().size);
    if (body.size() > limit) co_return std::nullopt;
  }
  co_return body;
}

// Closes the connection when its deadline passes: a head that is slow to
// arrive, or a kept-alive connection left quiet.
//
// Moving the deadline is only a store: a pending wait that ends no later than
// the new deadline stays, and on waking looks at the deadline again. So a busy
// connection touches its timer about once per limit, not twice per request.
// The wait holds the socket and the deadline, so it may wake after the
// connection's task has moved on; it then finds the deadline gone or the
// socket closed.
class Watchdog {
 public:
  explicit Watchdog(std::shared_ptr<tcp::socket> socket)
      : watch_(std::make_shared<Watch>(std::move(socket))) {}
  ~Watchdog() { stop(); }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  void arm(std::chrono::steady_clock::duration limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    watch_->deadline = deadline;
    if (watch_->waiting && watch_->timer.expiry() <= deadline) return;
    watch_->timer.expires_at(deadline);  // a pending wait ends as aborted
    wait(watch_);
  }
  void disarm() { watch_->deadline = kNone; }
  // For good: the wait ends now and lets go of the socket.
  void stop() {
    watch_->deadline = kNone;
    watch_->timer.cancel();
  }

 private:
  static constexpr auto kNone = std::chrono::steady_clock::time_point::max();
  struct Watch {
    explicit Watch(std::shared_ptr<tcp::socket> s) : socket(std::move(s)), timer(socket->get_executor()) {}
    std::shared_ptr<tcp::socket> socket;
    asio::steady_timer timer;
    std::chrono::steady_clock::time_point deadline = kNone;
    bool waiting = false;
  };

  static void wait(const std::shared_ptr<Watch>& watch) {
    watch->waiting = true;
    watch->timer.async_wait([watch](boost::system::error_code ec) {
      if (ec == asio::error::operation_aborted) return;  // moved earlier, or stopped
      watch->waiting = false;
      if (watch->deadline == kNone) return;
      if (std::chrono::steady_clock::now() < watch->deadline) {
        watch->timer.expires_at(watch->deadline);
        wait(watch);
        return;
      }
      boost::system::error_code ignored;
      watch->socket->close(ignored);
    });
  }

  std::shared_ptr<Watch> watch_;
};

// The answer itself, without a body when the request was a HEAD: the headers
// (content-length included) stay as a GET would get them.
void strip_body_for_head(Answer& answer) {
  if (answer.body().empty()) return;
  const auto length = answer.body().size();
  answer.body().clear();
  answer.content_length(length);
}

asio::awaitable<bool> write_answer(tcp::socket& socket, Answer& answer) {
  boost::system::error_code ec;
  co_await http::async_write(socket, answer, asio::redirect_error(asio::use_awaitable, ec));
  co_return !ec;
}

// Reads and drops what the client still sends, for a short while, before the
// connection is closed: closing with unread input would reset the connection
// and could destroy the answer before the client has read it.
asio::awaitable<void> drain_before_close(tcp::socket& socket, Watchdog& watchdog) {
  boost::system::error_code ec;
  socket.shutdown(tcp::socket::shutdown_send, ec);
  watchdog.arm(std::chrono::seconds(2));
  std::array<char, kChunk> sink;
  for (std::size_t drained = 0; !ec && drained < (1u << 20);)
    drained += co_await socket.async_read_some(asio::buffer(sink), asio::redirect_error(asio::use_awaitable, ec));
  watchdog.disarm();
}

// Reads the next request head within the connection's limits: a quiet
// kept-alive connection ends after the idle time, a head must be complete the
// head time after its first byte, and a head over the size limit gets 431 and
// the connection ends. Until the head is complete the connection is on the
// waiting list, quiet or not. Gives whether a head was read.
asio::awaitable<bool> read_head(const std::shared_ptr<tcp::socket>& shared_socket, beast::flat_buffer& buffer,
                                RequestParser& parser, Watchdog& watchdog, const ConnectionLimits& limits,
                                WaitingConnections* waiting_list) {
  tcp::socket& socket = *shared_socket;
  boost::system::error_code ec;
  {
    WaitingMark waiting(waiting_list, shared_socket);
    if (buffer.size() == 0) {
      watchdog.arm(limits.idle_time);
      co_await socket.async_wait(tcp::socket::wait_read, asio::redirect_error(asio::use_awaitable, ec));
      if (ec) co_return false;
    }
    watchdog.arm(limits.head_time);
    // Mostly the whole head has arrived by now: read it at once, and wait only
    // for what has not (a completed asynchronous read would cost a trip through
    // the loop, behind every other connection's work).
    if (!socket.non_blocking()) socket.non_blocking(true, ec);
    if (!ec) http::read_header(socket, buffer, parser, ec);
    if (ec == asio::error::would_block || ec == asio::error::try_again) {
      ec = {};
      co_await http::async_read_header(socket, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
    }
  }
  watchdog.disarm();
  if (ec == http::error::header_limit) {
    Answer too_large = json_error(http::status::request_header_fields_too_large, "header_too_large",
                                  "The request head is too large");
    too_large.keep_alive(false);
    if (co_await write_answer(socket, too_large)) co_await drain_before_close(socket, watchdog);
    co_return false;
  }
  co_return !ec;
}

// One request: its head is read, the router decides, the answer is written.
// Gives whether the connection may serve another request.
asio::awaitable<bool> serve_one(const std::shared_ptr<tcp::socket>& shared_socket, beast::flat_buffer& buffer,
                                const ProxyState& state, asio::thread_pool& blocking, Watchdog& watchdog,
                                const ConnectionLimits& limits, WaitingConnections* waiting_list) {
  tcp::socket& socket = *shared_socket;
  RequestParser parser;
  parser.header_limit(limits.head_size);
  parser.body_limit(boost::none);
  if (!co_await read_head(shared_socket, buffer, parser, watchdog, limits, waiting_list)) co_return false;
  parser.eager(true);  // body reads take all that has arrived

  const auto& head = parser.get();
  RouteDecision decision = route_request(state, head);
  bool broken = false;
  std::optional<Answer> answer;

  if (auto* respond = std::get_if<Respond>(&decision)) {
    answer = std::move(respond->answer);
  } else if (auto* forward = std::get_if<Forward>(&decision)) {
    ForwardOutcome outcome = co_await forward_to_supervisor(PageConnection{socket, buffer, parser}, *forward, blocking);
    if (debug_enabled())
      log_line("proxied " + one_line(forward->path_and_query) + " -> " + status_line_text(outcome.status));
    if (!outcome.answer) co_return outcome.keep_alive;
    answer = std::move(outcome.answer);
  } else if (std::holds_alternative<NotifyEndpoint>(decision)) {
    BodyReader reader = [&](std::size_t limit) {
      return read_bounded_body(socket, buffer, parser, limit, broken);
    };
    answer = co_await serve_notify(state, head.method(), std::move(reader), blocking);
  } else {
    answer = co_await answer_supervisor(state, std::holds_alternative<SupervisorStartEndpoint>(decision));
  }

  const bool keep_alive = !broken && head.keep_alive() && answer->keep_alive();
  answer->keep_alive(keep_alive);
  if (head.method() == http::verb::head) strip_body_for_head(*answer);
  if (!co_await write_answer(socket, *answer) || !keep_alive) co_return false;
  co_return co_await discard_body(socket, buffer, parser);
}

}  // namespace

std::variant<LoopbackListener, std::string> open_loopback_listener(asio::io_context& io) {
  boost::system::error_code ec;
  tcp::acceptor acceptor(io);
  tcp::endpoint where(asio::ip::make_address_v4("127.0.0.1"), 0);
  acceptor.open(where.protocol(), ec);
  if (!ec) acceptor.bind(where, ec);
  if (!ec && !set_close_on_exec(acceptor.native_handle()))
    ec = boost::system::error_code(errno, boost::system::system_category());
  if (!ec) acceptor.listen(128, ec);
  if (ec) return ec.message();
  auto port = acceptor.local_endpoint(ec).port();
  if (ec) return ec.message();
  return LoopbackListener{std::move(acceptor), port};
}

asio::awaitable<void> connection_task(tcp::socket accepted, std::shared_ptr<const ProxyState> state,
                                      asio::thread_pool& blocking, ConnectionLimits limits,
                                      std::shared_ptr<WaitingConnections> waiting_list) {
  boost::system::error_code ignored;
  auto socket = std::make_shared<tcp::socket>(std::move(accepted));
  try {
    socket->set_option(tcp::no_delay(true), ignored);
    Watchdog watchdog(socket);
    beast::flat_buffer buffer;
    while (socket->is_open() &&
           co_await serve_one(socket, buffer, *state, blocking, watchdog, limits, waiting_list.get())) {
    }
  } catch (const std::exception& error) {
    // Nothing a request does may take the process down: this exchange ends, the server goes on.
    log_line(std::string("connection ended by an internal error: ") + one_line(error.what()));
  } catch (...) {
    log_line("connection ended by an internal error");
  }
  if (socket->is_open()) {
    socket->shutdown(tcp::socket::shutdown_send, ignored);
    socket->close(ignored);
  }
}

asio::awaitable<void> serve_proxy(tcp::acceptor listener, std::shared_ptr<const ProxyState> state,
                                  asio::thread_pool& blocking, ConnectionLimits limits) {
  if (!listener.is_open()) {
    log_line("proxy failed to start: the listener is not open");
    co_return;
  }
  asio::execution_context& context = asio::query(listener.get_executor(), asio::execution::context);
  auto waiting_list = std::make_shared<WaitingConnections>();
  // Out of descriptors, the same failure repeats at every retry: it is told
  // once a minute at most.
  std::optional<std::chrono::steady_clock::time_point> told_out_of_descriptors;
  for (;;) {
    // A runtime's connection is pinned to one of its loops, with everything it
    // starts (its upstream connection, its timers, a tunnel): one thread serves
    // it start to end. Elsewhere a strand keeps its work in order.
    asio::io_context* loop = next_loop(context);
    tcp::socket socket = loop ? tcp::socket(*loop) : tcp::socket(asio::make_strand(listener.get_executor()));
    boost::system::error_code ec;
    co_await listener.async_accept(socket, asio::redirect_error(asio::use_awaitable, ec));
    if (ec == asio::error::operation_aborted) co_return;  // the runtime is shutting down
    if (ec == asio::error::no_descriptors || ec.value() == ENFILE) {
      // The connection waiting to be accepted may be the window's own: the
      // connection that has waited longest for a complete head gives up its
      // descriptor for it, whether it is quiet or has begun one (a crowd may
      // send a byte each). One being served is never chosen.
      const auto now = std::chrono::steady_clock::now();
      if (!told_out_of_descriptors || now - *told_out_of_descriptors >= std::chrono::minutes(1)) {
        told_out_of_descriptors = now;
        log_line("accept failed: " + ec.message() + "; closing the connections waiting longest for a request");
      }
      // Accepted again as soon as that descriptor is free, with no pause: a
      // crowd that reconnects at once keeps the accept backlog full, and the
      // window's connection, in it or knocking on it, gets its turn sooner the
      // faster the backlog is drained.
      if (co_await waiting_list->close_longest_waiting()) continue;
      asio::steady_timer pause(listener.get_executor(), std::chrono::milliseconds(100));
      co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
      continue;
    }
    if (ec) {
      log_line("accept failed: " + ec.message());
      asio::steady_timer pause(listener.get_executor(), std::chrono::milliseconds(100));
      co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
      continue;
    }
    set_close_on_exec(socket.native_handle());  // the accept call itself cannot ask for it
    auto executor = socket.get_executor();
    asio::co_spawn(executor, connection_task(std::move(socket), state, blocking, limits, waiting_list),
                   asio::detached);
  }
}

}  // namespace pelkrow
