#include "shell/server/listener/listener.hpp"

#include "shell/common/log.hpp"
#include "shell/server/body_read.hpp"
#include "shell/server/http_types.hpp"
#include "shell/server/notify/notify.hpp"
#include "shell/server/proxy/forward.hpp"
#include "shell/server/proxy/tunnel_threads.hpp"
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

// One request: its head is read, the router decides, the answer is written.
// Gives whether the connection may serve another request.
asio::awaitable<bool> serve_one(tcp::socket& socket, beast::flat_buffer& buffer, const ProxyState& state,
                                asio::thread_pool& blocking) {
  RequestParser parser;
  parser.header_limit(kMaxHeadSize);
  parser.body_limit(boost::none);
  boost::system::error_code ec;
  co_await http::async_read_header(socket, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return false;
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
      log_line("proxied " + forward->path_and_query + " -> " + status_line_text(outcome.status));
    if (!outcome.answer) co_return outcome.keep_alive;
    answer = std::move(outcome.answer);
  } else if (std::holds_alternative<NotifyEndpoint>(decision)) {
    BodyReader reader = [&](std::size_t limit) {
      return read_bounded_body(socket, buffer, parser, limit, broken);
    };
    answer = co_await serve_notify(state, head.method(), std::move(reader), blocking);
  } else {
    answer = co_await answer_supervisor(state, std::holds_alternative<SupervisorStartEndpoint>(decision), blocking);
  }

  const bool keep_alive = !broken && head.keep_alive() && answer->keep_alive();
  answer->keep_alive(keep_alive);
  co_await http::async_write(socket, *answer, asio::redirect_error(asio::use_awaitable, ec));
  if (ec || !keep_alive) co_return false;
  co_return co_await discard_body(socket, buffer, parser);
}

}  // namespace

std::variant<LoopbackListener, std::string> open_loopback_listener(asio::io_context& io) {
  boost::system::error_code ec;
  tcp::acceptor acceptor(io);
  tcp::endpoint where(asio::ip::make_address_v4("127.0.0.1"), 0);
  acceptor.open(where.protocol(), ec);
  if (!ec) acceptor.bind(where, ec);
  if (!ec) acceptor.listen(128, ec);
  if (ec) return ec.message();
  start_tunnel_loops();
  auto port = acceptor.local_endpoint(ec).port();
  if (ec) return ec.message();
  return LoopbackListener{std::move(acceptor), port};
}

asio::awaitable<void> connection_task(tcp::socket socket, std::shared_ptr<const ProxyState> state,
                                      asio::thread_pool& blocking) {
  try {
    boost::system::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    beast::flat_buffer buffer;
    while (socket.is_open() && co_await serve_one(socket, buffer, *state, blocking)) {
    }
    if (socket.is_open()) {
      socket.shutdown(tcp::socket::shutdown_send, ignored);
      socket.close(ignored);
    }
  } catch (...) {
    // Nothing a request does may take the process down; the connection just ends.
  }
}

asio::awaitable<void> serve_proxy(tcp::acceptor listener, std::shared_ptr<const ProxyState> state,
                                  asio::thread_pool& blocking) {
  if (!listener.is_open()) {
    log_line("proxy failed to start: the listener is not open");
    co_return;
  }
  for (;;) {
    tcp::socket socket(asio::make_strand(listener.get_executor()));
    boost::system::error_code ec;
    co_await listener.async_accept(socket, asio::redirect_error(asio::use_awaitable, ec));
    if (ec == asio::error::operation_aborted) co_return;  // the runtime is shutting down
    if (ec) {
      log_line("accept failed: " + ec.message());
      asio::steady_timer pause(listener.get_executor(), std::chrono::milliseconds(100));
      co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
      continue;
    }
    auto executor = socket.get_executor();
    asio::co_spawn(executor, connection_task(std::move(socket), state, blocking), asio::detached);
  }
}

}  // namespace pelkrow
