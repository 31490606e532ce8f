/*
 * Checks the steps that decide whether a request may use the server. The guard tests need no
 * state: they give check_request a set of headers and expect either nothing or the reason for
 * refusal. The session tests share a SessionState: new_session_link puts a nonce into it,
 * redeem_session_link trades that nonce once for a cookie, and has_session_cookie later recognises
 * that cookie. Making a new link ends the previous one, so the order of these calls matters.
 */
#include "shell/server/guard/guard.hpp"
#include "shell/server/session/session.hpp"
#include "test_requests.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

namespace pelkrow {
namespace {

using testing_support::get;

TEST(RandomHexSecret, SixtyFourLowerHexDigitsAndFreshEachTime) {
  std::string a = random_hex_secret(), b = random_hex_secret();
  // regex_match must cover the whole string, so this checks the length as well as the alphabet. 64
  // hex digits stand for 32 bytes.
  EXPECT_TRUE(std::regex_match(a, std::regex("[0-9a-f]{64}")));
  EXPECT_TRUE(std::regex_match(b, std::regex("[0-9a-f]{64}")));
  EXPECT_NE(a, b);
}

// Checks the results only; the time taken is not measured. Two empty strings count as equal, so
// the function cannot tell a caller whether a value was set.
TEST(ConstantTimeEqual, ComparesLengthThenEveryByte) {
  EXPECT_TRUE(constant_time_equal("abc", "abc"));
  EXPECT_FALSE(constant_time_equal("abc", "abd"));
  EXPECT_FALSE(constant_time_equal("abc", "abcd"));
  EXPECT_TRUE(constant_time_equal("", ""));
}

// ---- guard ----

struct GuardCase {
  // A list, not a map, because some rows repeat a name and the order of the lines matters.
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> reason;  // nothing: passes
};

// The tests run in the order Host, Origin, Sec-Fetch-Site. For Host, the port is ignored and so is
// letter case, and names ending in ".localhost" pass. A missing Host is refused, while a missing
// Origin or Sec-Fetch-Site is not.
TEST(CheckRequest, RefusesEverythingButTheOwnLoopbackOrigin) {
  // A host followed by a two-byte UTF-8 character. The reason shows a placeholder instead, so such
  // bytes do not reach the JSON message; a control byte in Origin is treated the same way.
  const std::string non_ascii = "127.0.0.1\xC3\xA9";
  const std::vector<GuardCase> cases = {
      {{{"Host", "127.0.0.1:1234"}}, std::nullopt},
      {{{"Host", "LOCALHOST:1234"}}, std::nullopt},
      {{{"Host", "LocalHost"}}, std::nullopt},
      {{{"Host", "[::1]:1234"}}, std::nullopt},
      {{{"Host", "app.localhost"}}, std::nullopt},
      {{{"Host", ".localhost"}}, std::nullopt},
      {{}, "missing Host header"},
      {{{"Host", "127.0.0.2:1234"}}, "host 127.0.0.2:1234 not allowed"},
      {{{"Host", "localhost.:1234"}}, "host localhost.:1234 not allowed"},
      {{{"Host", ":1234"}}, "host :1234 not allowed"},
      {{{"Host", "10.0.0.5:8080"}}, "host 10.0.0.5:8080 not allowed"},
      {{{"Host", non_ascii}}, "host <non-ASCII value> not allowed"},
      // DNS-rebinding and alternative spellings of loopback.
      {{{"Host", "evil.test"}}, "host evil.test not allowed"},
      {{{"Host", "localhost.evil.test"}}, "host localhost.evil.test not allowed"},
      {{{"Host", "127.0.0.1.nip.io:80"}}, "host 127.0.0.1.nip.io:80 not allowed"},
      {{{"Host", "0177.0.0.1"}}, "host 0177.0.0.1 not allowed"},
      {{{"Host", "127.1"}}, "host 127.1 not allowed"},
      {{{"Host", "0x7f.1"}}, "host 0x7f.1 not allowed"},
      {{{"Host", "[::ffff:127.0.0.1]"}}, "host [::ffff:127.0.0.1] not allowed"},
      {{{"Host", "localhost."}}, "host localhost. not allowed"},
      {{{"Host", "[::1"}}, "host [::1 not allowed"},
      {{{"Host", "localhost@evil.test"}}, "host localhost@evil.test not allowed"},
      // Only the first Host value counts.
      {{{"Host", "evil.test"}, {"Host", "127.0.0.1"}}, "host evil.test not allowed"},
      // Origin must be this very host, byte for byte.
      {{{"Host", "127.0.0.1:1234"}, {"Origin", "http://127.0.0.1:1234"}}, std::nullopt},
      {{{"Host", "127.0.0.1:1234"}, {"Origin", "https://127.0.0.1:1234"}}, std::nullopt},
      {{{"Host", "127.0.0.1:1234"}, {"Origin", "http://localhost:1234"}},
       "cross-origin request from http://localhost:1234"},
      {{{"Host", "127.0.0.1:1234"}, {"Origin", "null"}}, "cross-origin request from null"},
      {{{"Host", "127.0.0.1:1234"}, {"Origin", "http://127.0.0.1:1234/"}},
       "cross-origin request from http://127.0.0.1:1234/"},
      {{{"Host", "LOCALHOST:1234"}, {"Origin", "http://localhost:1234"}},
       "cross-origin request from http://localhost:1234"},
      {{{"Host", "127.0.0.1:1234"}, {"Origin", "http://127.0.0.1:1234\x01"}},
       "cross-origin request from <non-ASCII value>"},
      // Fetch metadata.
      {{{"Host", "127.0.0.1"}, {"Sec-Fetch-Site", "none"}}, std::nullopt},
      {{{"Host", "127.0.0.1"}, {"Sec-Fetch-Site", "same-origin"}}, std::nullopt},
      {{{"Host", "127.0.0.1"}, {"Sec-Fetch-Site", "same-site"}}, "same-site request"},
      {{{"Host", "127.0.0.1"}, {"Sec-Fetch-Site", "cross-site"}}, "cross-site request"},
      {{{"Host", "127.0.0.1"}, {"Sec-Fetch-Site", ""}}, " request"},
      {{{"Host", "127.0.0.1"}, {"Sec-Fetch-Site", "Same-Origin"}}, "Same-Origin request"},
      // The first failing test gives the reason.
      {{{"Host", "evil.test"}, {"Origin", "http://evil.test"}, {"Sec-Fetch-Site", "cross-site"}},
       "host evil.test not allowed"},
      {{{"Host", "127.0.0.1"}, {"Origin", "http://evil.test"}, {"Sec-Fetch-Site", "cross-site"}},
       "cross-origin request from http://evil.test"},
  };
  for (const auto& c : cases) {
    http::request<http::empty_body> req{http::verb::get, "/api/v1/tasks", 11};
    for (const auto& [n, v] : c.headers) req.insert(n, v);
    // The row without headers needs its own text, since front() on an empty list is undefined.
    SCOPED_TRACE(c.headers.empty() ? std::string("(no headers)") : c.headers.front().second);
    // Compares two optionals, so a row fails on a wrong reason as well as on a wrong verdict.
    EXPECT_EQ(check_request(req), c.reason);
  }
  // This is the full text that the router puts into its 403 answers.
  EXPECT_EQ(refusal_message("cross-site request"), "Refused by the desktop proxy: cross-site request");
}

// A repeated header is refused even if its first value is acceptable, since another reader might
// go by the last one.
TEST(CheckRequest, RefusesWhatTwoReadersCouldTakeTwoWays) {
  struct Case {
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> reason;
  };
  const std::vector<Case> cases = {
      {"/api/v1/tasks", {{"Host", "127.0.0.1:1234"}, {"Origin", "http://127.0.0.1:1234"}, {"Origin", "http://evil.test"}},
       "more than one Origin header"},
      {"/api/v1/tasks", {{"Host", "127.0.0.1"}, {"Sec-Fetch-Site", "same-origin"}, {"Sec-Fetch-Site", "cross-site"}},
       "more than one Sec-Fetch-Site header"},
      // An absolute-form target names the host that HTTP goes by: it must be the Host itself.
      {"http://127.0.0.1:1234/api/v1/tasks", {{"Host", "127.0.0.1:1234"}}, std::nullopt},
      {"http://LOCALHOST:1234/api/v1/tasks", {{"Host", "localhost:1234"}}, std::nullopt},
      {"http://evil.test/api/v1/tasks", {{"Host", "127.0.0.1:1234"}},
       "target host evil.test differs from host 127.0.0.1:1234"},
      {"http://127.0.0.1:9/api/v1/tasks", {{"Host", "127.0.0.1:1234"}},
       "target host 127.0.0.1:9 differs from host 127.0.0.1:1234"},
  };
  for (const auto& c : cases) {
    http::request<http::empty_body> req{http::verb::get, c.target, 11};
    for (const auto& [n, v] : c.headers) req.insert(n, v);
    // back() is valid because each row here has at least one header.
    SCOPED_TRACE(c.target + " " + c.headers.back().second);
    EXPECT_EQ(check_request(req), c.reason);
  }
  // Header names ignore case, so "host" repeats "Host", and equal values do not excuse it. Called
  // directly to test the counting apart from the verdict on the host.
  EXPECT_EQ(ambiguity_in(get("/", {{"Host", "127.0.0.1"}, {"host", "127.0.0.1"}})), "more than one Host header");
  // The Origin is foreign, yet this passes: the function counts headers and leaves their values to
  // check_request.
  EXPECT_EQ(ambiguity_in(get("/", {{"Host", "127.0.0.1"}, {"Origin", "x"}})), std::nullopt);
}

// ---- session link ----

class SessionLink : public ::testing::Test {
 protected:
  // The port becomes part of the cookie name. Each test gets its own state and so starts without a
  // link.
  std::shared_ptr<SessionState> session = make_session_state(51234);

  // Sends the own Host, so the guard passes unless an extra header makes it fail.
  Answer redeem(const std::string& target, std::initializer_list<testing_support::Header> extra = {}) {
    auto req = get(target, {{"Host", "127.0.0.1:51234"}});
    for (const auto& [n, v] : extra) req.insert(n, v);
    return redeem_session_link(*session, req);
  }
  static std::string message_of(const Answer& a) { return a.body(); }
};

// A wrong, a missing and a spent nonce share this answer, so the reply does not reveal which it
// was.
constexpr const char* kUsed =
    R"({"error":"forbidden","message":"This link has already been used. Reopen the Pelkrow window."})";

TEST_F(SessionLink, RedeemsOnceIntoTheSessionCookie) {
  EXPECT_EQ(session->cookie_name, "pelkrow_session_51234");
  std::string link = new_session_link(*session);
  // Stops the test if the form is wrong, since the steps below redeem this link.
  ASSERT_TRUE(std::regex_match(link, std::regex("/__pelkrow/session\\?nonce=[0-9a-f]{64}")));

  Answer first = redeem(link);
  EXPECT_EQ(first.result_int(), 303);
  EXPECT_EQ(first.body(), "");
  std::vector<std::string> names;
  for (const auto& f : first) names.emplace_back(f.name_string());
  // Pins the order of the headers too. Content-Length is present although the body is empty, so
  // the client knows at once that the answer is complete.
  EXPECT_EQ(names, (std::vector<std::string>{"Location", "Cache-Control", "Set-Cookie", "Content-Length"}));
  EXPECT_EQ(first[http::field::location], "/");
  EXPECT_EQ(first[http::field::cache_control], "no-store");
  // HttpOnly hides the cookie from page scripts, and SameSite=Strict keeps browsers from sending
  // it with cross-site requests. Without an expiry it lasts as long as the browser session.
  EXPECT_EQ(first[http::field::set_cookie],
            "pelkrow_session_51234=" + session->secret + "; Path=/; HttpOnly; SameSite=Strict");

  Answer replay = redeem(link);
  EXPECT_EQ(replay.result_int(), 403);
  EXPECT_EQ(replay.body(), kUsed);
  EXPECT_EQ(replay[http::field::content_type], "application/json");
}

TEST_F(SessionLink, WrongOrMissingNonceLeavesTheRealLinkWorking) {
  std::string link = new_session_link(*session);
  std::string nonce = link.substr(link.find('=') + 1);
  // Has the right length, so it gets past a length check and has to fail on the bytes.
  std::string wrong_same_length(64, 'a');
  // Covers one digit too few, one too many, no nonce at all, and near misses of the parameter
  // name, which must match in full and in case. They all run against the same live link, so if one
  // of them spent it, the final redemption would fail.
  for (const std::string& target : std::vector<std::string>{
           "/__pelkrow/session?nonce=" + wrong_same_length,
           "/__pelkrow/session?nonce=" + nonce.substr(1),
           "/__pelkrow/session?nonce=" + nonce + "0",
           "/__pelkrow/session",
           "/__pelkrow/session?",
           "/__pelkrow/session?Nonce=" + nonce,
           "/__pelkrow/session?xnonce=" + nonce,
           "/__pelkrow/session?nonce=%" + nonce,
       }) {
    SCOPED_TRACE(target);
    Answer a = redeem(target);
    EXPECT_EQ(a.result_int(), 403);
    EXPECT_EQ(a.body(), kUsed);
  }
  // A cross-site request is refused without a reason, and does not spend the nonce.
  Answer cross = redeem(link, {{"Sec-Fetch-Site", "cross-site"}});
  EXPECT_EQ(cross.result_int(), 403);
  EXPECT_EQ(cross.body(), R"({"error":"forbidden","message":"Refused"})");
  // Another parameter before the nonce is fine; only the first nonce piece counts.
  EXPECT_EQ(redeem("/__pelkrow/session?x=1&nonce=" + nonce + "&nonce=zz").result_int(), 303);
}

TEST_F(SessionLink, ANewLinkReplacesTheOldOne) {
  std::string first = new_session_link(*session);
  std::string second = new_session_link(*session);
  // The order matters: trying the old link first also shows that a failed attempt leaves the new
  // one usable.
  EXPECT_EQ(redeem(first).result_int(), 403);
  EXPECT_EQ(redeem(second).result_int(), 303);
}

TEST_F(SessionLink, ConcurrentRedemptionsGiveOneCookie) {
  // A race may not show in a single run, so it is tried 50 times, with a new link each round
  // because the previous one is spent.
  for (int round = 0; round < 50; ++round) {
    std::string link = new_session_link(*session);
    // A starting gate: both threads spin until it is set, so that their calls overlap as closely
    // as possible.
    std::atomic<int> go{0};
    // Each is written by one thread and read after both joins, so they need no lock.
    int a = 0, b = 0;
    std::thread t1([&] { while (!go) {} a = redeem(link).result_int(); });
    std::thread t2([&] { while (!go) {} b = redeem(link).result_int(); });
    go = 1;
    t1.join();
    t2.join();
    // Either thread may win. The smaller status being 303 and the larger 403 means exactly one of
    // them did.
    EXPECT_EQ(std::min(a, b), 303);
    EXPECT_EQ(std::max(a, b), 403);
  }
}

// ---- session cookie ----

TEST(HasSessionCookie, MatchesOnlyTheExactPair) {
  // Gives the cookie the name pelkrow_session_4000. Browsers do not keep cookies apart by port, so
  // the port in the name is what separates two servers on the same host.
  auto session = make_session_state(4000);
  const std::string pair = session->cookie_name + "=" + session->secret;
  struct Case {
    // Each entry is sent as a Cookie line of its own.
    std::vector<std::string> cookie_values;
    bool expected;
  };
  // Spaces and tabs around a pair are trimmed, but not those around "=", and the name is matched
  // with its case. A non-ASCII byte rules out the whole line it stands in, even if the right pair
  // follows; a separate line with the pair still counts.
  const std::vector<Case> cases = {
      {{pair}, true},
      {{"theme=dark; " + pair}, true},
      {{"theme=dark", pair}, true},
      {{"  " + pair + "\t ;x=1"}, true},
      {{session->cookie_name + " =" + session->secret}, false},
      {{session->cookie_name + "= " + session->secret}, false},
      {{pair + "0"}, false},
      {{pair.substr(0, pair.size() - 1)}, false},
      {{"PELKROW_SESSION_4000=" + session->secret}, false},
      {{"pelkrow_session_4001=" + session->secret}, false},
      {{"x=\xC3\xA9; " + pair}, false},
      {{"x=\xC3\xA9", pair}, true},
      {{session->secret}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    http::request<http::empty_body> req{http::verb::get, "/", 11};
    // insert keeps the earlier lines; with set, only the last value would be tested.
    for (const auto& v : c.cookie_values) req.insert(http::field::cookie, v);
    SCOPED_TRACE(c.cookie_values.empty() ? "(none)" : c.cookie_values.front());
    EXPECT_EQ(has_session_cookie(*session, req), c.expected);
  }
}

}  // namespace
}  // namespace pelkrow
