/*
 * Feeds hand-built request heads to the routing code and checks what comes out, without opening a
 * socket. The first two tests cover the pure helpers that build answers and classify targets. The
 * fixture tests turn a RouteCase into a request with build and pass it to route_request together
 * with the state in the StateBundle. The result is a variant: either a finished Respond, or a
 * decision that hands the request on to an endpoint or to the Supervisor. Each fixture test gets
 * its own bundle, so swapping the discovery result or the assets in one test cannot leak into
 * another.
 */
#include "shell/server/request_terms.hpp"
#include "shell/server/router/answers.hpp"
#include "shell/server/router/router.hpp"
#include "fakes.hpp"
#include "test_requests.hpp"

#include <gtest/gtest.h>

namespace pelkrow {
namespace {

using namespace testing_support;

TEST(Answers, JsonErrorAndBareClose) {
  Answer e = json_error(http::status::not_found, "not_found", "Not found");
  EXPECT_EQ(e.body(), R"({"error":"not_found","message":"Not found"})");
  EXPECT_EQ(e[http::field::content_type], "application/json");
  Answer esc = json_error(http::status::bad_request, "x", "a\"b\\c\n\x01");
  EXPECT_EQ(esc.body(), R"({"error":"x","message":"a\"b\\c\n\u0001"})");

  // A bare answer has no body and ends the connection. In HTTP/1.1 keep-alive is the default, so
  // keep_alive() is false here because of the Connection: close field.
  Answer bare = close_response(http::status::unauthorized);
  EXPECT_EQ(bare.result_int(), 401);
  EXPECT_EQ(bare.body(), "");
  EXPECT_EQ(bare[http::field::connection], "close");
  EXPECT_FALSE(bare.keep_alive());

  EXPECT_EQ(status_line_text(200), "200 OK");
  EXPECT_EQ(status_line_text(101), "101 Switching Protocols");
  // A code without a known reason still gets some text, so the caller always has a full status
  // line to write.
  EXPECT_EQ(status_line_text(299), "299 <unknown status code>");
}

TEST(RequestTerms, PathsAndKinds) {
  auto t = split_target("/api/v1/tasks?x=1");
  EXPECT_EQ(t.path, "/api/v1/tasks");
  EXPECT_EQ(t.path_and_query, "/api/v1/tasks?x=1");
  // An empty path becomes "/" while the query is kept, so "?a" turns into "/?a". The absolute form
  // below loses its scheme and authority and is then routed like a plain path.
  EXPECT_EQ(split_target("").path, "/");
  EXPECT_EQ(split_target("?a").path_and_query, "/?a");
  EXPECT_EQ(split_target("http://127.0.0.1:9/api/v1?q").path_and_query, "/api/v1?q");

  // A prefix counts when the next character is the end, '/' or '?'. So "/api/v1?x" is API but
  // "/api/v1x" and "/api/v10/x" are not, and "/api/v1/eventsx" is API without being an events
  // path. A plain starts-with test would get these rows wrong.
  for (auto [pq, api, shell, events] : std::vector<std::tuple<std::string, bool, bool, bool>>{
           {"/api/v1", true, false, false},
           {"/api/v1/tasks", true, false, false},
           {"/api/v1?x", true, false, false},
           {"/api/v1x", false, false, false},
           {"/api/v10/x", false, false, false},
           {"/api/v1/events", true, false, true},
           {"/api/v1/events?since=5", true, false, true},
           {"/api/v1/events/x", true, false, true},
           {"/api/v1/eventsx", true, false, false},
           {"/__pelkrow/shell", false, true, false},
           {"/__pelkrow/shell?x=1", false, true, false},
           {"/__pelkrow/shellx", false, false, false},
       }) {
    SCOPED_TRACE(pq);
    EXPECT_EQ(is_api(pq), api);
    EXPECT_EQ(is_shell(pq), shell);
    EXPECT_EQ(is_events_path(pq), events);
  }

  // An upgrade needs both an Upgrade field and the token "upgrade" in Connection. The token may
  // sit in a comma list, in a second Connection line, and in any letter case.
  EXPECT_TRUE(is_upgrade(get("/", {{"Upgrade", "websocket"}, {"Connection", "keep-alive, Upgrade"}})));
  EXPECT_TRUE(is_upgrade(get("/", {{"Upgrade", "x"}, {"Connection", "close"}, {"Connection", "UPGRADE"}})));
  EXPECT_FALSE(is_upgrade(get("/", {{"Connection", "upgrade"}})));
  EXPECT_FALSE(is_upgrade(get("/", {{"Upgrade", "websocket"}})));
  // The control byte makes the token differ from "upgrade", so this is treated as an ordinary
  // request.
  EXPECT_FALSE(is_upgrade(get("/", {{"Upgrade", "websocket"}, {"Connection", "upgrade\x01"}})));
}

// One row of the router's table: a request and the answer the page must see.
struct RouteCase {
  // Used as the trace text, so a failing row can be found in the output.
  const char* name;
  http::verb method;
  std::string target;
  bool own_host;         // Host 127.0.0.1:51234 (else evil.test)
  // Sends the bundle's own session cookie; false sends no Cookie header at all.
  bool cookie;
  bool upgrade;
  std::vector<Header> extra;
  int status;            // expected status of a direct answer; 0 = not a direct answer
  std::string body;      // expected body ("" for bare answers)
};

class Router : public ::testing::Test {
 protected:
  // Supplies both the cookie for build and the state for route_request, so the cookie sent matches
  // the secret the router checks.
  StateBundle bundle;

  // The version 11 means HTTP/1.1. The body type is empty because routing looks at the head alone.
  http::request<http::empty_body> build(const RouteCase& c) {
    http::request<http::empty_body> req{c.method, c.target, 11};
    req.set(http::field::host, c.own_host ? "127.0.0.1:51234" : "evil.test");
    if (c.cookie) req.set(http::field::cookie, bundle.cookie());
    if (c.upgrade) {
      req.set(http::field::upgrade, "websocket");
      req.set(http::field::connection, "Upgrade");
    }
    // insert adds a line even if the name is already present, where set would replace it, so a row
    // can also repeat a header.
    for (const auto& [n, v] : c.extra) req.insert(n, v);
    return req;
  }
};

// Left open on purpose: a row appends its reason and the closing quote and brace, for example
// "cross-site request" followed by "}.
const std::string kForbidden = R"({"error":"forbidden","message":"Refused by the desktop proxy: )";
const std::string kUnauthorized =
    R"({"error":"unauthorized","message":"Only the Pelkrow app's own window can use this server."})";
const std::string kUnavailable =
    R"({"error":"supervisor_unavailable","message":"No Pelkrow Supervisor is running. Start it from the app, or run: pelkrow serve"})";
const std::string kMethod = R"({"error":"method_not_allowed","message":"Method not allowed"})";
const std::string kNoShell = R"({"error":"not_found","message":"No such shell endpoint"})";

// The rows also fix the order of the checks. A foreign host is refused with 403 even when the
// cookie is right, a missing cookie gives 401 before the Supervisor is looked for, and 503 comes
// last. Files need the cookie but not the own host.
TEST_F(Router, AnswersEveryRowOfItsTable) {
  using V = http::verb;
  // Whether a refusal is bare depends on the step. The 401 is bare for an upgrade on either an API
  // or a file path, while the 503 is bare for an upgrade to the events path and JSON for an
  // upgrade elsewhere under the API.
  const std::vector<RouteCase> cases = {
      {"session link is guarded", V::get, "/__pelkrow/session?nonce=x", false, false, false, {}, 403,
       R"({"error":"forbidden","message":"Refused"})"},
      {"session link without valid nonce", V::post, "/__pelkrow/session?nonce=x", true, false, false, {}, 403,
       R"({"error":"forbidden","message":"This link has already been used. Reopen the Pelkrow window."})"},
      {"api foreign host", V::get, "/api/v1/tasks", false, true, false, {}, 403,
       kForbidden + R"(host evil.test not allowed"})"},
      {"api cross-site", V::get, "/api/v1/tasks", true, true, false, {{"Sec-Fetch-Site", "cross-site"}}, 403,
       kForbidden + R"(cross-site request"})"},
      {"shell foreign origin", V::post, "/__pelkrow/shell/notify", true, true, false,
       {{"Origin", "http://evil.test"}}, 403, kForbidden + R"(cross-origin request from http://evil.test"})"},
      {"events upgrade refused bare", V::get, "/api/v1/events", false, true, true, {}, 403, ""},
      {"api without cookie", V::get, "/api/v1/tasks", true, false, false, {}, 401, kUnauthorized},
      {"events without cookie is bare", V::get, "/api/v1/events?since=5", true, false, true, {}, 401, ""},
      {"file without cookie", V::get, "/", true, false, false, {}, 401, kUnauthorized},
      {"file upgrade without cookie is bare", V::get, "/x", true, false, true, {}, 401, ""},
      {"file with cookie from any host", V::get, "/assets/app.js", false, true, false, {}, 200, "console.log(1)"},
      {"api without supervisor", V::get, "/api/v1/tasks", true, true, false, {}, 503, kUnavailable},
      {"events without supervisor is bare", V::get, "/api/v1/events?since=5", true, true, true, {}, 503, ""},
      {"non-events upgrade without supervisor is json", V::get, "/api/v1/other", true, true, true, {}, 503,
       kUnavailable},
      {"status wrong method", V::post, "/__pelkrow/shell/supervisor", true, true, false, {}, 405, kMethod},
      {"status head", V::head, "/__pelkrow/shell/supervisor", true, true, false, {}, 405, kMethod},
      {"start wrong method", V::get, "/__pelkrow/shell/supervisor/start", true, true, false, {}, 405, kMethod},
      {"unknown shell endpoint", V::get, "/__pelkrow/shell/nope", true, true, false, {}, 404, kNoShell},
      {"bare shell prefix with query", V::get, "/__pelkrow/shell?x=1", true, true, false, {}, 404, kNoShell},
      {"shellx is a file", V::get, "/__pelkrow/shellx", false, true, false, {}, 200,
       "<!doctype html><title>Pelkrow</title>"},
      {"api/v1x is a file", V::get, "/api/v1x", false, true, false, {}, 200,
       "<!doctype html><title>Pelkrow</title>"},
      {"file wrong method", V::delete_, "/nope", true, true, false, {}, 405, kMethod},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The decision needs a name, because get_if returns a pointer into it.
    RouteDecision d = route_request(*bundle.state, build(c));
    auto* respond = std::get_if<Respond>(&d);
    // ASSERT leaves the test at once, which keeps the lines below from using a null pointer; the
    // remaining rows are then not run.
    ASSERT_NE(respond, nullptr);
    EXPECT_EQ(respond->answer.result_int(), c.status);
    EXPECT_EQ(respond->answer.body(), c.body);
    // An empty expected body with an error status marks a bare answer: it must close the
    // connection and carry no Content-Type. Other errors must be JSON. Rows with 200 are files,
    // whose headers have their own test.
    if (c.body.empty() && c.status != 200) {
      EXPECT_EQ(respond->answer[http::field::connection], "close");
      EXPECT_EQ(respond->answer.find(http::field::content_type), respond->answer.end());
    } else if (c.status != 200) {
      EXPECT_EQ(respond->answer[http::field::content_type], "application/json");
    }
  }
}

TEST_F(Router, HandsOnWhatNeedsMoreThanTheHead) {
  // Sends the own host and the cookie, so the guard and the session check pass and the result
  // depends on method, target and upgrade. The expected status and body of the row are not used.
  auto own = [&](http::verb m, std::string target, bool upgrade = false) {
    RouteCase c{"", m, std::move(target), true, true, upgrade, {}, 0, ""};
    return route_request(*bundle.state, build(c));
  };
  // The notify path is handed on even for GET, so its method check belongs to the endpoint. The
  // status and start paths have theirs in the router, as the 405 rows above show.
  EXPECT_TRUE(std::holds_alternative<NotifyEndpoint>(own(http::verb::get, "/__pelkrow/shell/notify")));
  EXPECT_TRUE(std::holds_alternative<SupervisorStatusEndpoint>(own(http::verb::get, "/__pelkrow/shell/supervisor?x")));
  EXPECT_TRUE(std::holds_alternative<SupervisorStartEndpoint>(own(http::verb::post, "/__pelkrow/shell/supervisor/start")));

  // Discovery runs afresh for each API request: no caching.
  EXPECT_FALSE(std::holds_alternative<Forward>(own(http::verb::get, "/api/v1/tasks")));
  // Setting the endpoint between two requests on the same state proves the point: the earlier
  // request found no Supervisor, the next one must find this one.
  bundle.discovery->set(SupervisorEndpoint{"http://127.0.0.1:4317", "tok"});
  auto d = own(http::verb::get, "/api/v1/tasks?limit=2");
  auto* fwd = std::get_if<Forward>(&d);
  ASSERT_NE(fwd, nullptr);
  // The query has to survive, since this string is what gets forwarded.
  EXPECT_EQ(fwd->path_and_query, "/api/v1/tasks?limit=2");
  EXPECT_EQ(fwd->endpoint.token, "tok");
  EXPECT_FALSE(fwd->events);
  auto e = own(http::verb::get, "/api/v1/events?since=5", true);
  ASSERT_TRUE(std::holds_alternative<Forward>(e));
  EXPECT_TRUE(std::get<Forward>(e).events);
  // Three API requests, three lookups, including the one that found nothing. The shell requests at
  // the top added none, so they do not depend on discovery.
  EXPECT_EQ(bundle.discovery->calls, 3);
}

TEST_F(Router, AssetsCarryTheSecurityHeaders) {
  // std::get throws if the decision is not a direct answer, so a wrongly routed asset fails the
  // test here.
  auto fetch = [&](http::verb m, std::string target) {
    RouteCase c{"", m, std::move(target), true, true, false, {}, 0, ""};
    return std::get<Respond>(route_request(*bundle.state, build(c))).answer;
  };
  // Lists the names in the order and spelling in which they are stored, so the comparisons below
  // pin the header order and letter case too.
  auto names = [](const Answer& a) {
    std::vector<std::string> out;
    for (const auto& f : a) out.emplace_back(f.name_string());
    return out;
  };
  Answer page = fetch(http::verb::get, "/");
  EXPECT_EQ(page.result_int(), 200);
  EXPECT_EQ(names(page), (std::vector<std::string>{"Content-Type", "x-content-type-options", "referrer-policy",
                                                   "Cache-Control", "content-security-policy", "Content-Length"}));
  EXPECT_EQ(page[http::field::content_type], "text/html");
  EXPECT_EQ(page["x-content-type-options"], "nosniff");
  EXPECT_EQ(page["referrer-policy"], "no-referrer");
  EXPECT_EQ(page[http::field::cache_control], "no-store");
  // The WebSocket source names the port of this server, so the policy has to be built from the
  // state and cannot be a fixed text.
  EXPECT_EQ(page["content-security-policy"],
            "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
            "font-src 'self' data:; connect-src 'self' ws://127.0.0.1:51234; object-src 'none'; base-uri 'none'; "
            "form-action 'none'; frame-ancestors 'none'");

  // The query plays no part in finding the asset. A script lacks the Cache-Control and policy
  // headers, which go with the page.
  Answer script = fetch(http::verb::get, "/assets/app.js?v=2");
  EXPECT_EQ(script.body(), "console.log(1)");
  EXPECT_EQ(names(script), (std::vector<std::string>{"Content-Type", "x-content-type-options", "referrer-policy",
                                                     "Content-Length"}));

  // HEAD must describe the same page as GET: same header names and the length of the full body,
  // but no body.
  Answer head = fetch(http::verb::head, "/");
  EXPECT_EQ(head.body(), "");
  EXPECT_EQ(head[http::field::content_length], std::to_string(page.body().size()));
  EXPECT_EQ(names(head), names(page));

  // No such asset exists, so the page itself is served, with the page's no-store rule.
  Answer view = fetch(http::verb::get, "/inbox");
  EXPECT_EQ(view[http::field::cache_control], "no-store");
  EXPECT_EQ(fetch(http::verb::post, "/assets/app.js").result_int(), 405);

  // A source without the page gives 404; a MIME text that is no header value is left out.
  bundle.state->assets = std::make_shared<EmbeddedAssets>([](std::string_view p) -> std::optional<Asset> {
    // Written out as is, the line break would end the Content-Type line and start a second header.
    // The field is dropped whole, not cut at the break.
    if (p == "/odd") return Asset{"x", "text/plain\r\nx-evil: 1"};
    return std::nullopt;
  });
  // The fallback for unknown paths is the page, which this source lacks too, so the search ends in
  // 404.
  Answer missing = fetch(http::verb::get, "/");
  EXPECT_EQ(missing.result_int(), 404);
  EXPECT_EQ(missing.body(), R"({"error":"not_found","message":"Not found"})");
  Answer odd = fetch(http::verb::get, "/odd");
  EXPECT_EQ(odd.find(http::field::content_type), odd.end());
}

}  // namespace
}  // namespace pelkrow
