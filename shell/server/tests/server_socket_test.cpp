// The server over real sockets: accept loop, keep-alive, bad input, shell endpoints.
#include "live_server.hpp"
#include "stderr_capture.hpp"

#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>

namespace pelkrow {
namespace {

using namespace testing_support;

// Follows a whole session on one socket, so each step also proves that the server read the
// previous request to its end and kept the connection open.
TEST(LiveServerTest, SessionLinkThenFilesOnOneKeptAliveConnection) {
  LiveServer server;
  std::string link = new_session_link(*server.bundle.state->session);
  PageClient page(server.port);

  // Sent without a cookie: redeeming the link is what hands one out.
  http::request<http::string_body> redeem{http::verb::get, link, 11};
  redeem.set(http::field::host, server.host());
  auto cookie_answer = page.send(redeem);
  ASSERT_EQ(cookie_answer.result_int(), 303);
  std::string set_cookie(cookie_answer[http::field::set_cookie]);
  // Drops the attributes after the first semicolon, so "name=secret; Path=/" becomes
  // "name=secret", the form a Cookie header takes.
  std::string pair = set_cookie.substr(0, set_cookie.find(';'));
  EXPECT_EQ(pair, server.cookie());

  // The same connection goes on serving: the page, then the script, then a HEAD.
  http::request<http::string_body> index{http::verb::get, "/", 11};
  index.set(http::field::host, server.host());
  index.set(http::field::cookie, pair);
  auto page_answer = page.send(index);
  EXPECT_EQ(page_answer.result_int(), 200);
  // The port is the one the listener really got. The closing ";" keeps a longer port with the same
  // first digits from matching.
  EXPECT_NE(page_answer["content-security-policy"].find("ws://127.0.0.1:" + std::to_string(server.port) + ";"),
            std::string::npos);

  auto script = page.send(own_request(server, http::verb::get, "/assets/app.js"));
  EXPECT_EQ(script.body(), "console.log(1)");

  auto head = own_request(server, http::verb::head, "/");
  // Written and read in two steps because the reader must be told that this is a HEAD answer. It
  // announces a Content-Length but sends no body, and a normal read would wait for those bytes.
  http::write(page.socket, head);
  auto head_answer = page.read(/*head_request=*/true);
  EXPECT_EQ(head_answer.result_int(), 200);
  EXPECT_EQ(head_answer[http::field::content_length], std::to_string(page_answer.body().size()));

  // A POST to a file path is refused with 405; its body is skipped and the connection still serves.
  auto refused = page.send(own_request(server, http::verb::post, "/assets/app.js", std::string(100000, 'z')));
  EXPECT_EQ(refused.result_int(), 405);
  // Had any of the 100000 body bytes stayed unread, they would be parsed as the start of this
  // request.
  EXPECT_EQ(page.send(own_request(server, http::verb::get, "/x")).result_int(), 200);

  // The link was spent.
  EXPECT_EQ(page.send(redeem).result_int(), 403);
}

// The steady connection is used before and after the bad ones, so the last check shows that the
// accept loop and other clients carry on.
TEST(LiveServerTest, BadInputEndsOnlyItsOwnConnection) {
  LiveServer server;
  PageClient steady(server.port);
  EXPECT_EQ(steady.send(own_request(server, http::verb::get, "/")).result_int(), 200);

  // In order: no valid request line, two different Content-Length values, a header without a
  // colon, a chunk size that is not hexadecimal, an oversized header line, and binary bytes. The
  // last needs the explicit length 7, since the string would otherwise end at its leading zero
  // byte.
  for (std::string garbage : {
           std::string("GARBAGE\r\n\r\n"),
           std::string("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\nContent-Length: 7\r\n\r\n"),
           std::string("GET / HTTP/1.1\r\nBad Header\r\n\r\n"),
           std::string("GET / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"),
           std::string("GET / HTTP/1.1\r\n") + std::string(500000, 'a') + "\r\n\r\n",
           std::string("\x00\x01\x02\r\n\r\n", 7),
       }) {
    SCOPED_TRACE(garbage.substr(0, 60));
    PageClient bad(server.port);
    boost::system::error_code ec;
    // The server may close before all 500000 bytes are written. Taking the error code keeps that
    // expected failure from throwing.
    asio::write(bad.socket, asio::buffer(garbage), ec);
    EXPECT_TRUE(bad.closed_by_server());
  }
  // A client that vanishes half-way through a head.
  {
    // The inner block destroys the client right after the partial head, which drops the connection
    // while the server is still waiting for the rest.
    PageClient vanish(server.port);
    vanish.write_raw("GET /api/v1/tasks HTTP/1.1\r\nHost: 12");
  }
  EXPECT_EQ(steady.send(own_request(server, http::verb::get, "/")).result_int(), 200);
}

TEST(LiveServerTest, RefusedUpgradesAreBareAndClose) {
  LiveServer server;
  PageClient page(server.port);
  // No cookie is set, so the refusal is the 401 of the session check.
  http::request<http::string_body> req{http::verb::get, "/api/v1/events?since=5", 11};
  req.set(http::field::host, server.host());
  req.set(http::field::upgrade, "websocket");
  req.set(http::field::connection, "Upgrade");
  auto answer = page.send(req);
  EXPECT_EQ(answer.result_int(), 401);
  EXPECT_EQ(answer.body(), "");
  EXPECT_EQ(answer[http::field::connection], "close");
  // The Connection: close header is only a promise; this checks that the socket really ends.
  EXPECT_TRUE(page.closed_by_server());
}

TEST(LiveServerTest, SupervisorEndpointsRunOnTheBlockingPool) {
  LiveServer server;
  PageClient page(server.port);
  auto status = page.send(own_request(server, http::verb::get, "/__pelkrow/shell/supervisor"));
  EXPECT_EQ(status.result_int(), 200);
  EXPECT_EQ(status[http::field::content_type], "application/json");
  EXPECT_EQ(status.body(),
            R"({"state":"stopped","ownedByApp":false,"home":"/home/u/.pelkrow","canStart":false,"error":null,"logFile":null})");

  auto start = page.send(own_request(server, http::verb::post, "/__pelkrow/shell/supervisor/start"));
  EXPECT_EQ(start.result_int(), 202);
  // The start answer is checked for its state alone, while the status answer above is compared in
  // full.
  EXPECT_NE(start.body().find(R"("state":"starting")"), std::string::npos);
  // Exactly one start: the status request before it must not have triggered any.
  EXPECT_EQ(server.bundle.control->starts, 1);

  // From here on both control calls fail. Each must give a 500 with a fixed message that leaves
  // out the cause, and the same connection goes on to serve the second request.
  server.bundle.control->fail = true;
  for (auto [m, target] : {std::pair{http::verb::get, "/__pelkrow/shell/supervisor"},
                           std::pair{http::verb::post, "/__pelkrow/shell/supervisor/start"}}) {
    auto failed = page.send(own_request(server, m, target));
    EXPECT_EQ(failed.result_int(), 500);
    EXPECT_EQ(failed.body(), R"({"error":"internal","message":"The Supervisor control failed"})");
  }
}

TEST(LiveServerTest, NotifyReadsAtMost8192Bytes) {
  LiveServer server;
  // Pads the text so the whole JSON is n bytes. The frame takes 21 + 2 bytes, so 8192 leaves 8169
  // letters. n must be at least 23, or the unsigned subtraction wraps around.
  auto body_of_size = [](std::size_t n) {
    std::string prefix = R"({"title":"t","body":")", suffix = "\"}";
    return prefix + std::string(n - prefix.size() - suffix.size(), 'b') + suffix;
  };
  PageClient page(server.port);
  auto exact = page.send(own_request(server, http::verb::post, "/__pelkrow/shell/notify", body_of_size(8192)));
  EXPECT_EQ(exact.result_int(), 200);
  // Must hold before element 0 is read, hence ASSERT.
  ASSERT_EQ(server.bundle.notifier->shown.size(), 1u);
  // The text is shortened for display: 299 letters plus the ellipsis, which is one character in
  // three UTF-8 bytes, make 300 characters.
  EXPECT_EQ(server.bundle.notifier->shown[0].second, std::string(299, 'b') + "\xE2\x80\xA6");

  // One byte over the limit is already refused, so the limit itself is inclusive.
  auto over = page.send(own_request(server, http::verb::post, "/__pelkrow/shell/notify", body_of_size(8193)));
  EXPECT_EQ(over.result_int(), 413);
  EXPECT_EQ(over.body(), R"({"error":"too_large","message":"A notification is a title and a short text"})");
  // The connection is still in step after the refused body.
  EXPECT_EQ(page.send(own_request(server, http::verb::get, "/")).result_int(), 200);

  // Counted as it arrives, whatever content-length says: a chunked body has none.
  http::request<http::string_body> chunked = own_request(server, http::verb::post, "/__pelkrow/shell/notify");
  chunked.chunked(true);
  http::request_serializer<http::string_body> sr{chunked};
  // Sends the head alone, so that the chunks can be written by hand below.
  http::write_header(page.socket, sr);
  // Chunk sizes are hexadecimal: 2000 is 8192 bytes, which still fits, and the next chunk of 1
  // byte brings the total to 8193. The zero chunk ends the body.
  page.write_raw("2000\r\n" + std::string(8192, ' ') + "\r\n1\r\n \r\n0\r\n\r\n");
  EXPECT_EQ(page.read().result_int(), 413);

  // The router lets this GET through, so the 405 comes from the endpoint. It also shows that the
  // connection is in step after the chunked refusal.
  auto get = page.send(own_request(server, http::verb::get, "/__pelkrow/shell/notify"));
  EXPECT_EQ(get.result_int(), 405);
}

TEST(ServeProxy, AnUnusableListenerIsLoggedOnceAndTheTaskEnds) {
  Runtime runtime(1, 1);
  StateBundle bundle;
  // Must exist before the coroutine starts, or the message could be written before the capture
  // begins.
  StderrCapture capture;
  // The acceptor is built from the I/O context alone and never opened, so it cannot accept.
  auto done = asio::co_spawn(runtime.executor(),
                             serve_proxy(tcp::acceptor(runtime.io()), bundle.state, runtime.blocking_pool()),
                             asio::use_future);
  // Waits for the coroutine to end and would rethrow its exception. A server that kept retrying
  // would hang here.
  done.get();
  // Comparing the full output, not searching in it, is what proves the single line.
  EXPECT_EQ(capture.finish(), "[pelkrow-desktop] proxy failed to start: the listener is not open\n");
}

}  // namespace
}  // namespace pelkrow
