// Bad and hostile input over real sockets: oversized and slow heads, quiet
// connections, HEAD answers, ambiguous heads, Supervisor waits that must not
// block other shell work, and descriptors no child may inherit.
#include "live_server.hpp"
#include "stderr_capture.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>

#include <chrono>
#include <future>

namespace pelkrow {
namespace {

using namespace testing_support;
using namespace std::chrono_literals;

// Waits until the server closes `socket` (end of stream or reset), skipping
// whatever it sends first. False when it is still open after `limit`.
bool closed_within(tcp::socket& socket, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  char scratch[4096];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left <= 0ms) return false;
    pollfd p{socket.native_handle(), POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t n = ::recv(socket.native_handle(), scratch, sizeof scratch, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
  }
}

bool readable_within(tcp::socket& socket, std::chrono::milliseconds limit) {
  pollfd p{socket.native_handle(), POLLIN, 0};
  return ::poll(&p, 1, static_cast<int>(limit.count())) == 1;
}

TEST(ConnectionBounds, OversizedHeadsGet431AndTheServerGoesOn) {
  LiveServer server;
  PageClient steady(server.port);
  const std::string start = "GET / HTTP/1.1\r\nHost: " + server.host() + "\r\n";
  std::string many_headers;
  for (int i = 0; i < 3000; ++i) many_headers += "x-h" + std::to_string(i) + ": " + std::string(20, 'v') + "\r\n";
  for (const std::string& extra : {
           "x-big: " + std::string(65534, 'a') + "\r\n",  // one field value past the HTTP layer's own limit
           std::string(65536, 'n') + ": v\r\n",           // one field name past it
           many_headers,                                   // many small ones adding up
       }) {
    SCOPED_TRACE(extra.substr(0, 20));
    PageClient bad(server.port);
    bad.write_raw(start + extra + "\r\n");
    auto answer = bad.read();
    EXPECT_EQ(answer.result_int(), 431);
    EXPECT_EQ(answer[http::field::connection], "close");
    EXPECT_TRUE(closed_within(bad.socket, 5000ms));
  }
  // A head just under the bound is an ordinary request.
  PageClient fits(server.port);
  auto near_limit = own_request(server, http::verb::get, "/");
  near_limit.set("x-pad", std::string(60000, 'p'));
  EXPECT_EQ(fits.send(near_limit).result_int(), 200);
  EXPECT_EQ(steady.send(own_request(server, http::verb::get, "/")).result_int(), 200);
}

TEST(ConnectionBounds, AnInternalErrorEndsOnlyItsExchangeWithOneLogLine) {
  LiveServer server;
  server.bundle.state->discover = []() -> std::optional<SupervisorEndpoint> {
    throw std::runtime_error("the discovery file vanished");
  };
  StderrCapture capture;
  PageClient page(server.port);
  page.write_raw("GET /api/v1/tasks HTTP/1.1\r\nHost: " + server.host() + "\r\nCookie: " + server.cookie() +
                 "\r\n\r\n");
  EXPECT_TRUE(closed_within(page.socket, 5000ms));
  PageClient next(server.port);
  EXPECT_EQ(next.send(own_request(server, http::verb::get, "/")).result_int(), 200);
  EXPECT_EQ(capture.finish(), "[pelkrow-desktop] connection ended by an internal error: the discovery file vanished\n");
}

TEST(ConnectionBounds, SlowHeadsAndQuietConnectionsAreClosed) {
  ConnectionLimits limits;
  limits.head_time = 300ms;
  limits.idle_time = 800ms;
  LiveServer server(limits);

  // A head that never ends, one that trickles in a byte at a time, and a
  // kept-alive connection left quiet after one answer.
  PageClient stalled(server.port);
  stalled.write_raw("GET / HTTP/1.1\r\nHost: 127");
  PageClient trickle(server.port);
  PageClient quiet(server.port);
  EXPECT_EQ(quiet.send(own_request(server, http::verb::get, "/")).result_int(), 200);
  const auto began = std::chrono::steady_clock::now();
  for (char c : std::string("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nx-slow: 1")) {
    boost::system::error_code ec;
    asio::write(trickle.socket, asio::buffer(&c, 1), ec);
    if (ec) break;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(closed_within(stalled.socket, 3000ms));
  EXPECT_TRUE(closed_within(trickle.socket, 3000ms));
  // The trickle was cut by the head bound, long before its last byte.
  EXPECT_LT(std::chrono::steady_clock::now() - began, 3000ms);
  EXPECT_TRUE(closed_within(quiet.socket, 5000ms));

  // A connection that keeps asking is never idle for long: it stays open.
  PageClient busy(server.port);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(busy.send(own_request(server, http::verb::get, "/")).result_int(), 200);
    std::this_thread::sleep_for(250ms);
  }
}

// After an answer the connection waits under the long idle bound; a head that
// then begins must still be held to the short head bound.
TEST(ConnectionBounds, AHeadBegunOnAKeptAliveConnectionIsBoundToo) {
  LiveServer server(ConnectionLimits{.head_time = 300ms, .idle_time = 20s});
  PageClient page(server.port);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(page.send(own_request(server, http::verb::get, "/")).result_int(), 200);
  page.write_raw("GET / HTTP/1.1\r\nHost: 127");
  EXPECT_TRUE(closed_within(page.socket, 5000ms));
}

TEST(ConnectionBounds, TheServersOwnAnswersToHeadCarryNoBody) {
  LiveServer server;
  PageClient page(server.port);
  struct Case {
    std::string target;
    std::string host;
    bool cookie;
    int status;
  };
  const std::vector<Case> cases = {
      {"/", server.host(), false, 401},
      {"/api/v1/tasks", "evil.test", true, 403},
      {"/__pelkrow/shell/nothing", server.host(), true, 404},
      {"/__pelkrow/shell/supervisor", server.host(), true, 405},
      {"/api/v1/tasks", server.host(), true, 503},
      {"/", server.host(), true, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    http::request<http::string_body> req{http::verb::head, c.target, 11};
    req.set(http::field::host, c.host);
    if (c.cookie) req.set(http::field::cookie, server.cookie());
    http::write(page.socket, req);
    auto answer = page.read(/*head_request=*/true);
    EXPECT_EQ(answer.result_int(), c.status);
    EXPECT_NE(answer[http::field::content_length], "0");  // the length a GET would get
    // Any body bytes would now stand where the next answer's status line should be.
    auto next = page.send(own_request(server, http::verb::get, "/assets/app.js"));
    EXPECT_EQ(next.result_int(), 200);
    EXPECT_EQ(next.body(), "console.log(1)");
  }
}

TEST(ConnectionBounds, MoreThanOneHostIsABadRequest) {
  LiveServer server;
  for (const std::string target : {"/", "/api/v1/tasks", "/__pelkrow/session?nonce=1"}) {
    SCOPED_TRACE(target);
    PageClient page(server.port);
    page.write_raw("GET " + target + " HTTP/1.1\r\nHost: " + server.host() + "\r\nHost: evil.test\r\nCookie: " +
                   server.cookie() + "\r\n\r\n");
    auto answer = page.read();
    EXPECT_EQ(answer.result_int(), 400);
    EXPECT_EQ(answer.body(), R"({"error":"bad_request","message":"Bad request: more than one Host header"})");
    EXPECT_TRUE(closed_within(page.socket, 5000ms));
  }
  PageClient page(server.port);
  auto absolute = own_request(server, http::verb::get, "http://evil.test/api/v1/tasks");
  EXPECT_EQ(page.send(absolute).result_int(), 403);
}

TEST(ConnectionBounds, WaitsForTheSupervisorLockLeaveTheBlockingPoolFree) {
  LiveServer server;  // two blocking threads
  std::promise<void> release;
  server.bundle.control->start_gate = release.get_future().share();
  server.bundle.notifier->outcome = {NotifyKind::Shown, ""};

  // A start that hangs, and more status and start requests queued behind its lock.
  std::list<PageClient> waiting;
  for (int i = 0; i < 6; ++i) {
    auto& page = waiting.emplace_back(server.port);
    auto req = own_request(server, i % 2 ? http::verb::get : http::verb::post,
                           i % 2 ? "/__pelkrow/shell/supervisor" : "/__pelkrow/shell/supervisor/start");
    req.prepare_payload();
    http::write(page.socket, req);
  }
  std::this_thread::sleep_for(100ms);

  PageClient notify(server.port);
  auto req = own_request(server, http::verb::post, "/__pelkrow/shell/notify", R"({"title":"t","body":"b"})");
  req.prepare_payload();
  http::write(notify.socket, req);
  const bool answered = readable_within(notify.socket, 5000ms);
  release.set_value();
  ASSERT_TRUE(answered);
  EXPECT_EQ(notify.read().result_int(), 200);
  for (auto& page : waiting) EXPECT_LT(page.read().result_int(), 300);
}

// Every descriptor of the server (listener and accepted connections) is
// close-on-exec: found by their local port, the server's own.
TEST(ConnectionBounds, ServerSocketsAreCloseOnExec) {
  LiveServer server;
  PageClient a(server.port), b(server.port);
  EXPECT_EQ(a.send(own_request(server, http::verb::get, "/")).result_int(), 200);
  EXPECT_EQ(b.send(own_request(server, http::verb::get, "/")).result_int(), 200);
  const auto found = sockets_on_port(server.port);
  for (int fd : found) EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC) << "descriptor " << fd;
  EXPECT_EQ(found.size(), 3u);  // the listener and two connections
}

}  // namespace
}  // namespace pelkrow
