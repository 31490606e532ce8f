// Forwarding to a stand-in Supervisor over real sockets on 127.0.0.1.
#include "shell/server/proxy/forward.hpp"
#include "shell/server/proxy/subprotocols.hpp"
#include "shell/server/proxy/upstream_target.hpp"
#include "live_server.hpp"
#include "test_requests.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>

#include <future>
#include <thread>

namespace pelkrow {
namespace {

using namespace testing_support;

TEST(UpstreamTarget, ConnectAddressAndHostValue) {
  struct Case {
    std::string url;
    std::optional<std::pair<std::string, unsigned short>> connect;
    std::string host_value;
  };
  const std::vector<Case> cases = {
      {"http://127.0.0.1:4317", {{"127.0.0.1", 4317}}, "127.0.0.1:4317"},
      {"http://127.0.0.1:4317/api/x?y", {{"127.0.0.1", 4317}}, "127.0.0.1:4317"},
      {"http://localhost/", {{"localhost", 80}}, "localhost"},
      {"http://localhost:80/", {{"localhost", 80}}, "localhost"},
      {"https://sup.local", {{"sup.local", 443}}, "sup.local"},
      {"ws://h:8080", {{"h", 8080}}, "h:8080"},
      {"ftp://h", {{"h", 21}}, "h"},
      {"http://[::1]:9000", {{"::1", 9000}}, "[::1]:9000"},
      {"http://user:pw@127.0.0.1:5", {{"127.0.0.1", 5}}, "127.0.0.1:5"},
      {"gopher://h", std::nullopt, ""},
      {"gopher://h:70", {{"h", 70}}, "h:70"},
      {"http://h:70000", std::nullopt, ""},
      {"not a url", std::nullopt, ""},
      {"/relative", std::nullopt, ""},
      {"http://", std::nullopt, ""},
      {"mailto:x@y", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto t = upstream_target(c.url);
    ASSERT_EQ(t.has_value(), c.connect.has_value());
    // The assertion above has shown that both sides are empty or both are set, so c.connect can be
    // dereferenced below.
    if (!t) continue;
    EXPECT_EQ(t->host, c.connect->first);
    EXPECT_EQ(t->port, c.connect->second);
    EXPECT_EQ(t->host_value, c.host_value);
  }
}

TEST(UpstreamHeaders, DropsPageCredentialsAndFiltersSubprotocols) {
  // Repeated names, mixed case and empty list items are deliberate here: x-multi must come out
  // beside the first X-Multi and under its spelling, though other headers stand between the two.
  auto page = get("/api/v1/events", {{"Host", "127.0.0.1:1"},
                                     {"Accept", "a"},
                                     {"Authorization", "Bearer own-stubs"},
                                     {"X-Multi", "1"},
                                     {"cookie", "pelkrow_session_1=s"},
                                     {"Sec-WebSocket-Protocol", " pelkrow.v1 , ,pelkrow-token.abc"},
                                     {"x-multi", "2"},
                                     {"Sec-WebSocket-Protocol", "pelkrow-token.,other"},
                                     {"Upgrade", "websocket"}});
  // The two header lines are read as one list, split at commas and trimmed. Empty items go, and so
  // does whatever starts with "pelkrow-token.", even with nothing after the dot, which leaves
  // pelkrow.v1 and other.
  EXPECT_EQ(offered_subprotocols(page), (std::vector<std::string>{"pelkrow.v1", "other"}));
  http::fields out = upstream_headers(page, "127.0.0.1:4317", "real-token");
  // A vector keeps order and repeats, so the comparison also fixes where headers stand: those kept
  // from the page first, then the shell's own Host, Authorization and the filtered subprotocols,
  // joined into one line.
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& f : out) got.emplace_back(f.name_string(), f.value());
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                     {"Accept", "a"},
                     {"X-Multi", "1"},
                     {"X-Multi", "2"},
                     {"Upgrade", "websocket"},
                     {"Host", "127.0.0.1:4317"},
                     {"Authorization", "Bearer real-token"},
                     {"Sec-WebSocket-Protocol", "pelkrow.v1, other"}}));

  // When filtering leaves no subprotocol, the header is left out altogether instead of being sent
  // empty.
  auto only_token = get("/", {{"Sec-WebSocket-Protocol", "pelkrow-token.abc"}});
  EXPECT_TRUE(offered_subprotocols(only_token).empty());
  // A line break inside a token would end the header line early, so a token like this yields no
  // Authorization header at all.
  http::fields none = upstream_headers(only_token, "h", "bad\ntoken");
  EXPECT_EQ(none.find(http::field::sec_websocket_protocol), none.end());
  EXPECT_EQ(none.find(http::field::authorization), none.end());  // not a valid header value
  EXPECT_TRUE(offered_subprotocols(get("/", {{"Sec-WebSocket-Protocol", "a\x01"}})).empty());
}

class Forwarding : public ::testing::Test {
 protected:
  LiveServer server;
  std::unique_ptr<Upstream> upstream = std::make_unique<Upstream>();

  void SetUp() override { point_at(*upstream, "real-token"); }
  void point_at(const Upstream& u, std::string token) {
    server.bundle.discovery->set(SupervisorEndpoint{u.url(), std::move(token)});
  }
  // Builds a request as the page would send it, with a placeholder bearer token. Tests then check
  // that the Supervisor sees the token given to point_at instead of "own-stubs".
  http::request<http::string_body> api(http::verb m, std::string target, std::string body = {}) {
    auto req = own_request(server, m, std::move(target), std::move(body));
    req.set(http::field::authorization, "Bearer own-stubs");
    return req;
  }
};

TEST_F(Forwarding, SwapsCredentialsAndPassesAnswersUnchanged) {
  PageClient page(server.port);
  auto ok = page.send(api(http::verb::get, "/api/v1/tasks?limit=2"));
  EXPECT_EQ(ok.result_int(), 200);
  EXPECT_EQ(ok.body(), R"({"bytes":0})");
  EXPECT_EQ(ok["x-upstream"], "yes");
  EXPECT_EQ(ok["x-content-type-options"], "nosniff");
  // Compare the artifact answer further down, which arrives with "default-src 'none'" instead of
  // this value.
  EXPECT_EQ(ok["content-security-policy"], "sandbox");

  auto seen = upstream->seen().back();
  EXPECT_EQ(seen.target, "/api/v1/tasks?limit=2");
  EXPECT_EQ(seen.values("host"), std::vector<std::string>{upstream->url().substr(7)});
  EXPECT_EQ(seen.values("authorization"), std::vector<std::string>{"Bearer real-token"});
  EXPECT_TRUE(seen.values("cookie").empty());

  // The Supervisor's own errors go through as they are; its own policy is kept.
  auto missing = page.send(api(http::verb::get, "/api/v1/missing"));
  EXPECT_EQ(missing.result_int(), 404);
  EXPECT_EQ(missing.body(), R"({"error":"not_found","message":"No such task","details":{"id":"t1"}})");
  auto denied = page.send(api(http::verb::delete_, "/api/v1/denied"));
  EXPECT_EQ(denied.result_int(), 401);
  EXPECT_EQ(denied[http::field::www_authenticate], "Bearer");
  auto artifact = page.send(api(http::verb::get, "/api/v1/artifact"));
  EXPECT_EQ(artifact["content-security-policy"], "default-src 'none'");
  EXPECT_EQ(artifact["x-content-type-options"], "nosniff");

  // The real token never reaches the page.
  for (const auto* answer : {&ok, &missing, &denied, &artifact}) {
    EXPECT_EQ(answer->body().find("real-token"), std::string::npos);
    for (const auto& f : *answer) EXPECT_EQ(std::string(f.value()).find("real-token"), std::string::npos);
  }

  // HEAD is answered without a body and the connection stays in step.
  http::write(page.socket, api(http::verb::head, "/api/v1/tasks"));
  // The reader has to be told that this answers a HEAD: such a head may name a body length though
  // no body follows, and a normal read would wait for those bytes.
  EXPECT_EQ(page.read(/*head_request=*/true).result_int(), 200);
  // Any stray body byte left from the HEAD answer would be taken for the start of this one and
  // break the parse.
  EXPECT_EQ(page.send(api(http::verb::get, "/api/v1/tasks")).result_int(), 200);
  EXPECT_EQ(upstream->seen().back().method, "GET");
}

TEST_F(Forwarding, UnreachableSupervisorGives503AndBadPathGives400) {
  // The requests up to the event stream share this client, so a 503 for an ordinary request has to
  // leave the connection usable.
  PageClient page(server.port);
  const std::string unavailable =
      R"({"error":"supervisor_unavailable","message":"No Pelkrow Supervisor is running. Start it from the app, or run: pelkrow serve"})";

  // Gone between discovery and connect.
  upstream->stop();
  auto gone = page.send(api(http::verb::get, "/api/v1/tasks"));
  EXPECT_EQ(gone.result_int(), 503);
  EXPECT_EQ(gone.body(), unavailable);

  server.bundle.discovery->set(SupervisorEndpoint{"not a url", "t"});
  EXPECT_EQ(page.send(api(http::verb::get, "/api/v1/tasks")).body(), unavailable);
  // The .invalid domain is reserved and never resolves, so this case fails at the name lookup,
  // before any connect.
  server.bundle.discovery->set(SupervisorEndpoint{"http://no-such-host.invalid:1", "t"});
  EXPECT_EQ(page.send(api(http::verb::get, "/api/v1/tasks")).body(), unavailable);

  // The event stream gets the bare form.
  upstream = std::make_unique<Upstream>();
  auto dead_port = upstream->port();
  upstream->stop();
  server.bundle.discovery->set(SupervisorEndpoint{"http://127.0.0.1:" + std::to_string(dead_port), "t"});
  auto events = api(http::verb::get, "/api/v1/events");
  events.set(http::field::upgrade, "websocket");
  events.set(http::field::connection, "Upgrade");
  auto bare = page.send(events);
  EXPECT_EQ(bare.result_int(), 503);
  EXPECT_EQ(bare.body(), "");
  EXPECT_EQ(bare[http::field::connection], "close");

  // A path the upstream request line cannot carry.
  upstream = std::make_unique<Upstream>();
  // The Supervisor is reachable again, so the 400 below can only come from the path.
  point_at(*upstream, "t");
  PageClient raw(server.port);
  // Written by hand so that the bytes C3 A9 go out as they are, without percent-encoding.
  raw.write_raw("GET /api/v1/t\xC3\xA9 HTTP/1.1\r\nHost: " + server.host() + "\r\nCookie: " + server.cookie() +
                "\r\n\r\n");
  auto bad = raw.read();
  EXPECT_EQ(bad.result_int(), 400);
  EXPECT_EQ(bad.body(), R"({"error":"bad_request","message":"Bad path"})");
}

// A Supervisor URL that names its host: the name is looked up, and the
// Supervisor sees the name, not the address, in `host`.
TEST_F(Forwarding, AHostNameIsLookedUpAndKeptInHost) {
  const std::string named = "localhost:" + std::to_string(upstream->port());
  server.bundle.discovery->set(SupervisorEndpoint{"http://" + named + "/", "real-token"});
  PageClient page(server.port);
  EXPECT_EQ(page.send(api(http::verb::get, "/api/v1/tasks")).result_int(), 200);
  // The port stays in the value because it is not the default of http; the URL's trailing slash
  // does not.
  EXPECT_EQ(upstream->seen().back().values("host"), std::vector<std::string>{named});
}

TEST_F(Forwarding, StreamsLargeBodiesBothWays) {
  // Upload: the Supervisor sees bytes before the page has sent them all.
  const std::size_t total = 5 * 1024 * 1024;
  PageClient page(server.port);
  auto req = api(http::verb::post, "/api/v1/upload");
  // The request object has an empty body but announces 5 MiB. Only its head is serialized, and the
  // body follows as raw blocks, so the test decides how much has been sent at each moment.
  req.content_length(total);
  http::request_serializer<http::string_body> sr{req};
  http::write_header(page.socket, sr);
  std::string block(256 * 1024, 'u');
  page.write_raw(block);
  // Only 256 KiB of the 5 MiB are sent at this point. A proxy that collected the whole body first
  // would never pass on these bytes, and the wait would fail.
  EXPECT_TRUE(upstream->wait_for_body_bytes(64 * 1024));
  // Starts at one block because that one is already sent; 19 more make 20 × 256 KiB, exactly the
  // announced length. The total must stay a multiple of the block size.
  for (std::size_t sent = block.size(); sent < total; sent += block.size()) page.write_raw(block);
  auto answer = page.read();
  EXPECT_EQ(answer.body(), "{\"bytes\":" + std::to_string(total) + "}");

  // Answer: the first chunk reaches the page while the Supervisor still holds the rest.
  http::write(page.socket, api(http::verb::get, "/api/v1/slow"));
  http::response_parser<http::buffer_body> parser;
  parser.eager(true);
  http::read_header(page.socket, page.buffer, parser);
  EXPECT_EQ(parser.get()[http::field::transfer_encoding], "chunked");
  char buf[64];
  std::string got;
  // Six is the length of "first;". The Supervisor holds back the rest until release_slow(), so
  // reading for more here would block.
  while (got.size() < 6) {
    parser.get().body().data = buf;
    parser.get().body().size = sizeof buf;
    boost::system::error_code ec;
    http::read_some(page.socket, page.buffer, parser, ec);
    // The parser lowers body().size to the space still free in buf, so the difference is the
    // number of bytes just written. Pointer and size must be set anew before each read.
    got.append(buf, sizeof buf - parser.get().body().size);
  }
  EXPECT_EQ(got, "first;");
  upstream->release_slow();
  while (!parser.is_done()) {
    parser.get().body().data = buf;
    parser.get().body().size = sizeof buf;
    boost::system::error_code ec;
    http::read(page.socket, page.buffer, parser, ec);
    got.append(buf, sizeof buf - parser.get().body().size);
  }
  EXPECT_EQ(got, "first;second");
}

// A name with several addresses: the first that accepts a connection is used,
// in the resolver's order, past any that refuse.
TEST(ConnectFirstOf, FallsBackToTheNextAddressWhenOneRefuses) {
  asio::io_context io;
  tcp::acceptor open(io, {asio::ip::make_address("127.0.0.1"), 0});
  tcp::socket bound_only(io);  // a port that refuses: bound, never listening
  bound_only.open(tcp::v4());
  bound_only.bind({asio::ip::make_address("127.0.0.1"), 0});
  // Binding to port 0 lets the system pick two different free ports. bound_only has to stay open
  // through the loop, or another process could take its port and start accepting.
  const tcp::endpoint accepts = open.local_endpoint(), refuses = bound_only.local_endpoint();
  struct Case {
    std::vector<tcp::endpoint> candidates;
    std::optional<tcp::endpoint> reached;
  };
  const Case cases[] = {
      {{refuses, accepts}, accepts},
      {{accepts, refuses}, accepts},
      {{refuses, refuses}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto result = asio::co_spawn(io, connect_first_of(c.candidates), asio::use_future);
    // Needed from the second case on: run() leaves the context stopped, and a stopped context
    // would not start the next coroutine.
    io.restart();
    io.run();
    auto socket = result.get();
    ASSERT_EQ(socket.has_value(), c.reached.has_value());
    if (socket) {
      // Connected by now on loopback; its peer is the address that accepts.
      boost::system::error_code ec;
      pollfd writable{socket->native_handle(), POLLOUT, 0};
      ::poll(&writable, 1, 5000);
      EXPECT_EQ(socket->remote_endpoint(ec), *c.reached) << ec.message();
    }
  }
}

// Once a request's head is complete, neither the head bound nor the idle bound
// applies: a slow answer and a slow upload run well past both.
TEST(ForwardingBounds, ASlowAnswerAndASlowUploadRunPastTheHeadAndIdleBounds) {
  using namespace std::chrono_literals;
  // Both bounds are far below the pauses further down, so if either still applied during an
  // exchange, the connection would be cut within the test.
  LiveServer server(ConnectionLimits{.head_time = 200ms, .idle_time = 200ms});
  Upstream upstream;
  server.bundle.discovery->set(SupervisorEndpoint{upstream.url(), "real-token"});
  PageClient page(server.port);

  http::write(page.socket, own_request(server, http::verb::get, "/api/v1/slow"));
  http::response_parser<http::buffer_body> parser;
  parser.eager(true);
  http::read_header(page.socket, page.buffer, parser);
  char buf[64];
  std::string got;
  boost::system::error_code ec;
  // A connection cut by a bound sets ec and ends the loop; the check after the second loop then
  // reports the reason.
  while (got.size() < 6 && !ec) {
    parser.get().body().data = buf;
    parser.get().body().size = sizeof buf;
    http::read_some(page.socket, page.buffer, parser, ec);
    got.append(buf, sizeof buf - parser.get().body().size);
  }
  std::this_thread::sleep_for(1s);  // five times either bound, with the answer half sent
  upstream.release_slow();
  while (!parser.is_done() && !ec) {
    parser.get().body().data = buf;
    parser.get().body().size = sizeof buf;
    http::read(page.socket, page.buffer, parser, ec);
    got.append(buf, sizeof buf - parser.get().body().size);
  }
  EXPECT_FALSE(ec) << ec.message();
  EXPECT_EQ(got, "first;second");

  // The upload pauses halfway on the same connection (the stand-in counts
  // what it has read in 64 KiB pieces).
  auto upload = own_request(server, http::verb::post, "/api/v1/upload");
  upload.content_length(140000);
  http::request_serializer<http::string_body> sr{upload};
  http::write_header(page.socket, sr);
  page.write_raw(std::string(70000, 'u'));
  // The first half is 70,000 bytes, enough for one full piece of 65,536, so this returns once the
  // first half is under way. The pause therefore falls in the middle of the body and not before
  // it.
  EXPECT_TRUE(upstream.wait_for_body_bytes(65536));
  std::this_thread::sleep_for(1s);
  page.write_raw(std::string(70000, 'u'));
  EXPECT_EQ(page.read().body(), R"({"bytes":140000})");
}

// The connection to the Supervisor is close-on-exec: found, while the
// Supervisor holds an answer, as this process's socket whose peer is it.
TEST_F(Forwarding, UpstreamConnectionIsCloseOnExec) {
  PageClient page(server.port);
  http::write(page.socket, api(http::verb::get, "/api/v1/slow"));
  http::response_parser<http::buffer_body> parser;
  // Returns only when the answer's head has come through, which proves that the connection to the
  // Supervisor exists before it is looked for.
  http::read_header(page.socket, page.buffer, parser);
  const auto held = sockets_on_port(upstream->port(), /*peer=*/true);
  std::vector<bool> close_on_exec;
  // The flags are read before release_slow(), because the connection could be closed as soon as
  // the answer is complete.
  for (int fd : held) close_on_exec.push_back(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
  upstream->release_slow();
  // Comparing with a list of one also demands that exactly one such socket was found; a search
  // that found none would fail here.
  EXPECT_EQ(close_on_exec, std::vector<bool>{true});
}

// A WebSocket client as the page opens it: cookie, placeholder token subprotocol.
struct PageWebSocket {
  // Must be declared before ws, which is built on it. It is never run, since the calls here are
  // blocking ones.
  asio::io_context io;
  websocket::stream<tcp::socket> ws{io};
  std::string chosen;
  std::string handshake_text;  // the 101's headers as the page got them

  // Connects and completes the handshake before returning. The calls take no error code, so a
  // refused upgrade throws and fails the test.
  PageWebSocket(const LiveServer& s, std::string target) {
    ws.next_layer().connect({asio::ip::make_address("127.0.0.1"), s.port});
    // Called while handshake() builds its request, which is the point where the cookie and the
    // subprotocols can still be added.
    ws.set_option(websocket::stream_base::decorator([&](websocket::request_type& req) {
      req.set(http::field::cookie, s.cookie());
      req.set(http::field::sec_websocket_protocol, "pelkrow.v1, pelkrow-token.own-stubs");
    }));
    websocket::response_type res;
    ws.handshake(res, s.host(), target);
    chosen = std::string(res[http::field::sec_websocket_protocol]);
    for (const auto& f : res) handshake_text += std::string(f.name_string()) + ": " + std::string(f.value()) + "\n";
  }
  std::string round_trip(const std::string& text) {
    ws.write(asio::buffer(text));
    beast::flat_buffer b;
    ws.read(b);
    return beast::buffers_to_string(b.data());
  }
};

TEST_F(Forwarding, EventStreamTunnelsBothWaysAndClosesWithEitherSide) {
  // Counted with both servers running but before a tunnel exists, so what is above it at the end
  // was opened by the exchanges below.
  const int baseline = open_descriptors();
  {
    PageWebSocket page(server, "/api/v1/events?since=5");
    EXPECT_EQ(page.chosen, "pelkrow.v1");
    EXPECT_EQ(page.handshake_text.find("real-token"), std::string::npos);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(page.round_trip("m" + std::to_string(i)), "echo:m" + std::to_string(i));
    // A message this long must come back whole, however the tunnel splits it on the way.
    std::string big(100000, 'x');
    EXPECT_EQ(page.round_trip(big), "echo:" + big);

    auto seen = upstream->seen().back();
    EXPECT_EQ(seen.target, "/api/v1/events?since=5");
    EXPECT_EQ(seen.values("sec-websocket-protocol"), std::vector<std::string>{"pelkrow.v1"});
    EXPECT_EQ(seen.values("authorization"), std::vector<std::string>{"Bearer real-token"});
    for (const auto& [n, v] : seen.headers) EXPECT_EQ(v.find("own-stubs"), std::string::npos) << n;

    // The Supervisor closes: the page's WebSocket closes too.
    page.ws.write(asio::buffer(std::string("bye")));
    beast::flat_buffer b;
    boost::system::error_code ec;
    page.ws.read(b, ec);
    // This error is reported only after a proper closing handshake. A connection that was merely
    // dropped would give a different one, so the Supervisor's close frame must have come through
    // the tunnel.
    EXPECT_EQ(ec, websocket::error::closed);
  }
  {
    // The page closes: the Supervisor's side ends as well.
    PageWebSocket page(server, "/api/v1/events");
    EXPECT_EQ(page.round_trip("hi"), "echo:hi");
    // Sends a close frame and waits for the one in return, so the closing handshake also has to
    // pass in both directions.
    page.ws.close(websocket::close_code::normal);
  }
  // Everything the tunnels held is released.
  for (int i = 0; i < 200 && open_descriptors() > baseline + 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_LE(open_descriptors(), baseline + 2);  // the upstream's idle worker sockets at most
}

TEST_F(Forwarding, SupervisorKilledMidStreamThenRestartedElsewhere) {
  const int baseline = open_descriptors();
  {
    PageWebSocket page(server, "/api/v1/events");
    EXPECT_EQ(page.round_trip("a"), "echo:a");
    upstream->stop();
    beast::flat_buffer b;
    boost::system::error_code ec;
    page.ws.read(b, ec);
    EXPECT_TRUE(ec);  // the page's socket ends
  }
  PageClient page(server.port);
  EXPECT_EQ(page.send(api(http::verb::get, "/api/v1/tasks")).result_int(), 503);

  // A new Supervisor on another port with another token is reached at the next request.
  upstream = std::make_unique<Upstream>();
  // Only discovery changes. The server and the page's connection stay as they are, so neither the
  // old address nor the old token may be remembered from earlier requests.
  point_at(*upstream, "second-token");
  EXPECT_EQ(page.send(api(http::verb::get, "/api/v1/tasks")).result_int(), 200);
  EXPECT_EQ(upstream->seen().back().values("authorization"), std::vector<std::string>{"Bearer second-token"});
  upstream.reset();
  for (int i = 0; i < 200 && open_descriptors() > baseline + 1; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_LE(open_descriptors(), baseline + 1);  // the page client's own socket
}

}  // namespace
}  // namespace pelkrow
