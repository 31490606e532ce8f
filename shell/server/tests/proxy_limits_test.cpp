// Forwarding under hostile or heavy input, over real sockets: oversized answer
// heads, failures inside an exchange, many headers, and how upstream
// connections end.
#include "shell/server/proxy/forward.hpp"
#include "live_server.hpp"
#include "stderr_capture.hpp"

#include <gtest/gtest.h>

#include <poll.h>

#include <fstream>
#include <list>
#include <sstream>

namespace pelkrow {
namespace {

using namespace testing_support;

const std::string kUnavailable =
    R"({"error":"supervisor_unavailable","message":"No Pelkrow Supervisor is running. Start it from the app, or run: pelkrow serve"})";

// A Supervisor that answers every request with the same raw bytes, then waits
// for the shell to end the connection, or (`then_close`) ends it itself.
class ScriptedUpstream {
 public:
  explicit ScriptedUpstream(std::string answer, bool then_close = false)
      : answer_(std::move(answer)), then_close_(then_close) {
    acceptor_.open(tcp::v4());
    acceptor_.bind({asio::ip::make_address("127.0.0.1"), 0});
    acceptor_.listen();
    thread_ = std::thread([this] { serve(); });
  }
  ~ScriptedUpstream() {
    ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()); }
  // The last request head received, as raw text.
  std::string last_head() {
    std::lock_guard<std::mutex> hold(lock_);
    return last_head_;
  }

 private:
  void serve() {
    for (;;) {
      tcp::socket socket(io_);
      boost::system::error_code ec;
      acceptor_.accept(socket, ec);
      if (ec) return;
      std::string head;
      char c[4096];
      while (head.find("\r\n\r\n") == std::string::npos && !ec) head.append(c, socket.read_some(asio::buffer(c), ec));
      {
        std::lock_guard<std::mutex> hold(lock_);
        last_head_ = head;
      }
      asio::write(socket, asio::buffer(answer_), ec);
      if (then_close_) {
        socket.shutdown(tcp::socket::shutdown_send, ec);
        ec = {};
      }
      while (!ec) socket.read_some(asio::buffer(c), ec);
    }
  }
  std::string answer_;
  bool then_close_;
  std::mutex lock_;
  std::string last_head_;
  asio::io_context io_;
  tcp::acceptor acceptor_{io_};
  std::thread thread_;
};

std::string answer_with_header(const std::string& name, const std::string& value) {
  return "HTTP/1.1 200 OK\r\n" + name + ": " + value + "\r\nContent-Length: 2\r\n\r\nok";
}

// Like PageClient::send, taking answer heads up to the proxy's own bound.
http::response<http::string_body> send_long(PageClient& page, const http::request<http::string_body>& req) {
  http::write(page.socket, req);
  http::response_parser<http::string_body> parser;
  parser.header_limit(kMaxAnswerHeadSize);
  http::read(page.socket, page.buffer, parser);
  return parser.release();
}

class ForwardingLimits : public ::testing::Test {
 protected:
  LiveServer server;
  void point_at(const std::string& url, std::string token = "real-token") {
    server.bundle.discovery->set(SupervisorEndpoint{url, std::move(token)});
  }
  http::request<http::string_body> api(std::string target) { return own_request(server, http::verb::get, target); }
  http::request<http::string_body> events() {
    auto req = api("/api/v1/events");
    req.set(http::field::upgrade, "websocket");
    req.set(http::field::connection, "Upgrade");
    req.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
    req.set(http::field::sec_websocket_version, "13");
    return req;
  }
};

TEST_F(ForwardingLimits, OversizedAnswerHeadIs503AndTheServerGoesOn) {
  struct Case {
    std::string what;
    std::string answer;
    unsigned status;
  };
  std::string many;
  for (int i = 0; i < 70; ++i) many += "x-filler-" + std::to_string(i) + ": " + std::string(1000, 'f') + "\r\n";
  const std::vector<Case> cases = {
      {"value the HTTP layer cannot hold", answer_with_header("x-big", std::string(65534, 'v')), 503},
      {"name the HTTP layer cannot hold", answer_with_header(std::string(65536, 'n'), "v"), 503},
      {"many headers over the bound", "HTTP/1.1 200 OK\r\n" + many + "Content-Length: 2\r\n\r\nok", 503},
      {"long value within the bound", answer_with_header("x-long", std::string(60000, 'v')), 200},
  };
  auto good = std::make_unique<Upstream>();
  PageClient page(server.port);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedUpstream upstream(c.answer);
    point_at(upstream.url());
    auto got = send_long(page, api("/api/v1/tasks"));
    EXPECT_EQ(got.result_int(), c.status);
    if (c.status == 503) {
      EXPECT_EQ(got.body(), kUnavailable);
    }
    if (c.status == 200) {
      EXPECT_EQ(got["x-long"].size(), 60000u);
    }

    // The event stream gets the bare form.
    PageClient stream(server.port);
    auto bare = send_long(stream, events());
    EXPECT_EQ(bare.result_int(), c.status == 503 ? 503 : 200);

    // The same page connection is served at once afterwards.
    point_at(good->url());
    EXPECT_EQ(page.send(api("/api/v1/tasks")).result_int(), 200);
  }
}

// Whatever framing the Supervisor's answer to HEAD names, the page gets the
// head alone, and the next answer on the kept-alive connection starts clean.
TEST_F(ForwardingLimits, AnAnswerToHeadCarriesNoBodyBytesOfAnyFraming) {
  Upstream good;
  for (const std::string framing : {"Transfer-Encoding: chunked", "Content-Length: 5"}) {
    SCOPED_TRACE(framing);
    ScriptedUpstream upstream("HTTP/1.1 200 OK\r\n" + framing + "\r\n\r\n");
    point_at(upstream.url());
    PageClient page(server.port);
    auto head = api("/api/v1/tasks");
    head.method(http::verb::head);
    http::write(page.socket, head);
    EXPECT_EQ(page.read(true).result_int(), 200);
    EXPECT_EQ(page.buffer.size(), 0u);

    point_at(good.url());
    auto next = page.send(api("/api/v1/tasks"));
    EXPECT_EQ(next.result_int(), 200);
    EXPECT_EQ(next.body(), R"({"bytes":0})");
  }
}

// An answer with neither a length nor chunks ends where the Supervisor closes
// its connection: the page gets all of it, then its connection ends too.
TEST_F(ForwardingLimits, AnAnswerEndedByTheSupervisorClosingReachesThePageWhole) {
  const std::string body(100000, 'b');
  ScriptedUpstream upstream("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body, true);
  point_at(upstream.url());
  PageClient page(server.port);
  auto got = page.send(api("/api/v1/tasks"));
  EXPECT_EQ(got.result_int(), 200);
  EXPECT_EQ(got.body(), body);
  EXPECT_TRUE(page.closed_by_server());
}

// Bytes the Supervisor sends right behind its 101, in the same read (the
// stand-in replays events at once), reach the page after the head.
TEST_F(ForwardingLimits, BytesArrivingWithTheUpgradeAnswerReachThePage) {
  const std::string head =
      "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\nSec-WebSocket-Protocol: pelkrow.v1\r\n\r\n";
  const std::string frames = std::string("\x81\x06replay", 8) + std::string("\x81\x05again", 7);
  ScriptedUpstream upstream(head + frames);
  point_at(upstream.url());
  PageClient page(server.port);
  auto req = events();
  req.set(http::field::sec_websocket_protocol, "pelkrow.v1");
  http::write(page.socket, req);
  http::response_parser<http::empty_body> parser;
  http::read_header(page.socket, page.buffer, parser);
  EXPECT_EQ(parser.get().result_int(), 101);
  std::string after(static_cast<const char*>(page.buffer.data().data()), page.buffer.size());
  char c[256];
  pollfd readable{page.socket.native_handle(), POLLIN, 0};
  while (after.size() < frames.size() && ::poll(&readable, 1, 10000) == 1) {
    const ssize_t n = ::recv(page.socket.native_handle(), c, sizeof c, 0);
    if (n <= 0) break;
    after.append(c, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(after, frames);
}

TEST_F(ForwardingLimits, FailureInsideAnExchangeEndsOnlyThatExchange) {
  Upstream upstream;
  PageClient page(server.port);
  StderrCapture captured;
  // A token too long for any header: building the upstream request fails.
  point_at(upstream.url(), std::string(70000, 't'));
  auto failed = page.send(api("/api/v1/tasks"));
  std::string log = captured.finish();
  EXPECT_EQ(failed.result_int(), 503);
  EXPECT_EQ(failed.body(), kUnavailable);
  EXPECT_TRUE(page.closed_by_server());
  std::size_t lines = 0;
  for (std::size_t at = log.find("forwarding /api/v1/tasks failed"); at != std::string::npos;
       at = log.find("forwarding /api/v1/tasks failed", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u) << log;

  point_at(upstream.url());
  PageClient next(server.port);
  EXPECT_EQ(next.send(api("/api/v1/tasks")).result_int(), 200);
}

TEST_F(ForwardingLimits, ManyHeadersReachTheSupervisorGroupedInOrder) {
  ScriptedUpstream upstream(answer_with_header("x-upstream", "yes"));
  point_at(upstream.url());
  auto req = api("/api/v1/tasks");
  // 1,000 names, each three times, interleaved: every name's values must come
  // together, names in the order of their first appearance.
  for (int round = 0; round < 3; ++round)
    for (int n = 0; n < 1000; ++n) req.insert("x-h" + std::to_string(n), std::to_string(round));
  PageClient page(server.port);
  ASSERT_EQ(page.send(req).result_int(), 200);

  std::string expected;
  for (int n = 0; n < 1000; ++n)
    for (int round = 0; round < 3; ++round) expected += "x-h" + std::to_string(n) + ": " + std::to_string(round) + "\r\n";
  std::string head = upstream.last_head();
  auto first = head.find("x-h0: ");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(head.substr(first, expected.size()), expected);
}

// Connections in TIME_WAIT towards `port`, from /proc/net/tcp.
int time_wait_towards(unsigned short port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);
  int n = 0;
  char wanted[8];
  std::snprintf(wanted, sizeof wanted, ":%04X", port);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    if (state == "06" && remote.size() > 5 && remote.substr(remote.size() - 5) == wanted) ++n;
  }
  return n;
}

TEST_F(ForwardingLimits, CompleteExchangesLeaveNoTimeWaitAndLoseNoBytes) {
  std::string body;
  for (int i = 0; body.size() < 1024 * 1024; ++i) body += "line " + std::to_string(i) + "\n";
  ScriptedUpstream upstream("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body);
  point_at(upstream.url());
  PageClient page(server.port);
  for (int i = 0; i < 20; ++i) {
    auto got = page.send(api("/api/v1/tasks"));
    ASSERT_EQ(got.result_int(), 200);
    EXPECT_EQ(got.body(), body);
  }
  auto port = static_cast<unsigned short>(std::stoi(upstream.url().substr(upstream.url().rfind(':') + 1)));
  EXPECT_EQ(time_wait_towards(port), 0);
}

// A Supervisor too busy to take connections (its queue of them full, so the
// handshake never finishes): the forwarding waits for it, and other
// connections, whichever thread serves them, are answered meanwhile.
TEST_F(ForwardingLimits, AConnectThatWaitsHoldsUpNoOtherConnection) {
  asio::io_context io;
  tcp::acceptor full(io);
  full.open(tcp::v4());
  full.bind({asio::ip::make_address("127.0.0.1"), 0});
  full.listen(0);
  std::list<tcp::socket> fillers;
  for (int i = 0; i < 3; ++i) {
    auto& filler = fillers.emplace_back(io, tcp::v4());
    filler.non_blocking(true);
    ::connect(filler.native_handle(), full.local_endpoint().data(), full.local_endpoint().size());
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  server.bundle.discovery->set(
      SupervisorEndpoint{"http://127.0.0.1:" + std::to_string(full.local_endpoint().port()), "t"});

  PageClient stuck(server.port);
  stuck.write_raw("GET /api/v1/tasks HTTP/1.1\r\nHost: " + server.host() + "\r\nCookie: " + server.cookie() +
                  "\r\n\r\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (int i = 0; i < 2; ++i) {  // one per thread of the server
    PageClient other(server.port);
    other.write_raw("GET / HTTP/1.1\r\nHost: " + server.host() + "\r\nCookie: " + server.cookie() + "\r\n\r\n");
    pollfd answered{other.socket.native_handle(), POLLIN, 0};
    ASSERT_EQ(::poll(&answered, 1, 30000), 1) << "connection " << i;  // a loaded machine's wait
    EXPECT_EQ(other.read().result_int(), 200);
  }
  pollfd waiting{stuck.socket.native_handle(), POLLIN, 0};
  EXPECT_EQ(::poll(&waiting, 1, 0), 0);  // no time-out on connecting: still waiting
}

}  // namespace
}  // namespace pelkrow
