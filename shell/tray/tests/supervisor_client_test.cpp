/*
 * Exercises the client over real loopback connections against the fixture listener, checking the
 * answer on one side and the recorded bytes on the other. Failure cases look the same to the
 * caller, an empty optional, so elapsed time and the fixture's record are used to tell which bound
 * or check produced them. The address parser is tested separately from a table, without any
 * network.
 */
#include "shell/tray/supervisor_client.hpp"

#include "shell/tray/tests/fixture_supervisor.hpp"
#include "shell/tray/tests/run_task.hpp"

#include <gtest/gtest.h>

namespace pelkrow {
namespace {

using namespace std::chrono_literals;
using boost::beast::http::verb;
using test::FixtureSupervisor;
using test::Reply;

// Blocks until the call ends, so time measured around it covers the whole exchange. A fresh
// Runtime per call leaves nothing shared between requests.
std::optional<SupervisorAnswer> request(const SupervisorEndpoint& endpoint, verb method,
                                        std::string path, RequestLimits limits = {}) {
  Runtime runtime(2, 1);
  return test::run_task(runtime,
                        supervisor_api_request(endpoint, method, std::move(path), limits));
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Comparing the raw head as one string pins field order, lower-case names and the absence of
// further fields. The route carries /api/v1 while the caller passes just /workers, so the prefix
// has to come from the client.
TEST(SupervisorClient, SendsRequestLineAndExactlyTwoFields) {
  FixtureSupervisor supervisor({{"/api/v1/workers", Reply::json(200, R"({"allPaused":true})")}});
  auto answer = request({supervisor.url(), "s3cret"}, verb::get, "/workers");

  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, R"({"allPaused":true})");
  auto requests = supervisor.requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string port = std::to_string(supervisor.port());
  EXPECT_EQ(requests[0].raw, "GET /api/v1/workers HTTP/1.1\r\n"
                             "host: 127.0.0.1:" + port + "\r\n"
                             "authorization: Bearer s3cret\r\n\r\n");
}

// From the url just host and port survive; /base/path/, x=1 and the fragment must not reach the
// target. The query in the path argument must, since the fixture matches on it and would otherwise
// give 404.
TEST(SupervisorClient, IgnoresTheUrlsOwnPathAndKeepsTheQuery) {
  FixtureSupervisor supervisor({{"/api/v1/approvals?status=pending",
                                 Reply::json(200, R"({"approvals":[]})")}});
  auto answer = request({supervisor.url() + "/base/path/?x=1#frag", "t"}, verb::get,
                        "/approvals?status=pending");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(supervisor.targets(),
            std::vector<std::string>{"GET /api/v1/approvals?status=pending"});
}

TEST(SupervisorClient, ResolvesHostNamesAndWritesTheNameInHost) {
  FixtureSupervisor supervisor({{"/api/v1/killswitch", Reply::json(200, "{}")}});
  const std::string port = std::to_string(supervisor.port());
  auto answer = request({"http://LocalHost:" + port, "t"}, verb::delete_, "/killswitch");
  ASSERT_TRUE(answer);
  auto requests = supervisor.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].raw, "DELETE /api/v1/killswitch HTTP/1.1\r\n"
                             "host: localhost:" + port + "\r\n"
                             "authorization: Bearer t\r\n\r\n");
}

// The 500 case also has an empty body, which must arrive as an empty string in a present answer,
// not as nothing.
TEST(SupervisorClient, AnyStatusIsAnAnswer) {
  const std::string error = R"({"error":"not_found","message":"No such route"})";
  FixtureSupervisor supervisor({{"/api/v1/nope", Reply::json(404, error)},
                                {"/api/v1/boom", Reply::json(500, "")}});
  auto not_found = request({supervisor.url(), "t"}, verb::get, "/nope");
  ASSERT_TRUE(not_found);
  EXPECT_EQ(not_found->status, 404);
  EXPECT_EQ(not_found->body, error);
  auto failed = request({supervisor.url(), "t"}, verb::post, "/boom");
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->status, 500);
  EXPECT_EQ(failed->body, "");
}

TEST(SupervisorClient, AddressOfUrl) {
  struct Case {
    std::string url;
    std::optional<std::string> host;  // "host:port"
  };
  const std::vector<Case> cases = {
      {"http://127.0.0.1:4242", "127.0.0.1:4242"},
      {"http://localhost", "localhost:80"},
      {"http://Example.COM:8080/api/", "example.com:8080"},
      {"https://example.com", "example.com:443"},
      {"ws://example.com", "example.com:80"},
      {"http://[::1]:9000/", "[::1]:9000"},
      {"http://127.0.0.1:/", "127.0.0.1:80"},
      {"custom://example.com", std::nullopt},  // no port and no default
      {"custom://example.com:7", "example.com:7"},
      {"http://example.com:65536", std::nullopt},
      {"file:///tmp/x", std::nullopt},
      {"mailto:someone@example.com", std::nullopt},
      {"127.0.0.1:4242", std::nullopt},
      {"not a url", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    auto address = supervisor_address(c.url);
    std::optional<std::string> got;
    if (address) got = address->host_text + ":" + std::to_string(address->port);
    EXPECT_EQ(got, c.host) << c.url;
  }
}

// The three calls together must stay under 2 seconds, less than the 5 second connect bound, so
// none of them can have waited it out.
TEST(SupervisorClient, NoAnswerWhenNothingListensOrTheUrlIsUnusable) {
  const auto start = std::chrono::steady_clock::now();
  const std::string refused = "http://127.0.0.1:" + std::to_string(test::closed_port());
  EXPECT_FALSE(request({refused, "t"}, verb::get, "/workers"));
  EXPECT_FALSE(request({"no url at all", "t"}, verb::get, "/workers"));
  EXPECT_FALSE(request({"custom://127.0.0.1", "t"}, verb::get, "/workers"));
  EXPECT_LT(seconds_since(start), 2.0);  // refused at once, not after a bound
}

// A line break in the token or path would end the line early and start a field of its own. The
// empty record shows that no complete head reached the fixture, so the refusal does not depend on
// the reply.
TEST(SupervisorClient, RefusesValuesThatWouldSplitTheRequest) {
  FixtureSupervisor supervisor({{"/api/v1/workers", Reply::json(200, "{}")}});
  EXPECT_FALSE(request({supervisor.url(), "t\r\nx-injected: 1"}, verb::get, "/workers"));
  EXPECT_FALSE(request({supervisor.url(), "t"}, verb::get, "/workers HTTP/1.1\r\nx: y"));
  EXPECT_TRUE(supervisor.requests().empty());
}

TEST(SupervisorClient, NoAnswerFromAPeerThatNeverAnswers) {
  FixtureSupervisor supervisor([](const test::RecordedRequest&) { return Reply::silent(); });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(request({supervisor.url(), "t"}, verb::get, "/workers"));  // real 5 s bound
  const double waited = seconds_since(start);
  // The lower limit leaves half a second of slack under the 5 second head bound. The upper one
  // stays below 10, the sum of the connect and head bounds.
  EXPECT_GE(waited, 4.5);
  EXPECT_LT(waited, 9.0);
  // One recorded request means the head did arrive and was not sent again after the timeout.
  EXPECT_EQ(supervisor.requests().size(), 1u);
}

TEST(SupervisorClient, NoAnswerWhenTheBodyStallsOrOverflows) {
  RequestLimits limits;
  // Shortens the body bound alone; connect and head stay at 5 seconds. Finishing within 3 seconds
  // therefore points to the body bound as the one that ended the call.
  limits.body = 300ms;
  FixtureSupervisor stalled([](const test::RecordedRequest&) {
    return Reply{Reply::Mode::StallBody, 200, {}};
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(request({stalled.url(), "t"}, verb::get, "/workers", limits));
  EXPECT_LT(seconds_since(start), 3.0);

  // Default limits apply here: the 2097152 bytes announced are twice the allowed 1048576, so size
  // decides.
  FixtureSupervisor flood([](const test::RecordedRequest&) {
    return Reply{Reply::Mode::Flood, 200, {}};
  });
  EXPECT_FALSE(request({flood.url(), "t"}, verb::get, "/workers"));  // over 1 MiB
}

}  // namespace
}  // namespace pelkrow
