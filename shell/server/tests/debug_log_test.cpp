// The debug-only log lines, with the debug switch on for this whole binary.
#include "shell/common/log.hpp"
#include "live_server.hpp"
#include "stderr_capture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
// Before anything reads the switch (it is read once).
const bool debug_on = [] { return ::setenv("PELKROW_DESKTOP_DEBUG", "", 1) == 0; }();
}  // namespace

namespace pelkrow {
namespace {

using namespace testing_support;

TEST(DebugLog, NamesRefusalsAndProxiedStatusButNoSecrets) {
  ASSERT_TRUE(debug_on);
  ASSERT_TRUE(debug_enabled());
  LiveServer server;
  Upstream upstream;
  server.bundle.discovery->set(SupervisorEndpoint{upstream.url(), "real-token"});
  // The nonce is made before the capture begins, and redeeming the link below uses it up.
  std::string link = new_session_link(*server.bundle.state->session);

  // Capture starts once the server and upstream are running, so the text compared later comes from
  // the five requests that follow.
  StderrCapture capture;
  PageClient page(server.port);
  http::request<http::string_body> redeem{http::verb::get, link, 11};
  redeem.set(http::field::host, server.host());
  EXPECT_EQ(page.send(redeem).result_int(), 303);
  EXPECT_EQ(page.send(own_request(server, http::verb::get, "/api/v1/tasks")).result_int(), 200);
  auto cross = own_request(server, http::verb::post, "/api/v1/tasks?x=1");
  cross.set("sec-fetch-site", "cross-site");
  EXPECT_EQ(page.send(cross).result_int(), 403);
  auto anonymous = own_request(server, http::verb::get, "/inbox");
  anonymous.erase(http::field::cookie);
  EXPECT_EQ(page.send(anonymous).result_int(), 401);
  // Discovery still returns this URL, so the 503 below comes from an endpoint that has died, not
  // from one that was never found.
  upstream.stop();
  EXPECT_EQ(page.send(own_request(server, http::verb::get, "/api/v1/tasks")).result_int(), 503);
  std::string logged = capture.finish();

  // Five requests give four lines: the redeemed link, answered 303, leaves none. The whole text is
  // compared, so an extra line or a changed order fails too.
  EXPECT_EQ(logged,
            "[pelkrow-desktop] proxied /api/v1/tasks -> 200 OK\n"
            "[pelkrow-desktop] refused POST /api/v1/tasks?x=1: cross-site request\n"
            "[pelkrow-desktop] refused GET /inbox: no session\n"
            "[pelkrow-desktop] proxied /api/v1/tasks -> 503 Service Unavailable\n");
  // The first '=' in the link ends "nonce", so what follows is the bare 64 digits.
  const std::string nonce = link.substr(link.find('=') + 1);
  for (const std::string& secret : {server.bundle.state->session->secret, nonce, std::string("real-token")})
    EXPECT_EQ(logged.find(secret), std::string::npos);
}

}  // namespace
}  // namespace pelkrow
