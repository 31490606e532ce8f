/*
 * Fetches files from a local TLS test server and checks which answers are accepted and which are
 * refused with a telling error. The fixture starts the server on a fresh folder and puts its
 * certificate authority into `trust`; a test that needs other trust settings changes a copy, so
 * the shared one stays valid for its remaining fetches. Refusals are checked by an empty body
 * together with the error text, so a fetch that fails for another reason does not pass.
 */
#include "shell/updater/https_fetch.hpp"

#include "shell/tray/tests/fixture_supervisor.hpp"
#include "shell/updater/tests/update_test_support.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace pelkrow {
namespace {

using namespace std::chrono_literals;
using test::HttpsServer;
using test::TempDir;

class HttpsFetch : public ::testing::Test {
 protected:
  void SetUp() override {
    test::write_file(root.path() / "manifest.json", R"({"version":"1.0.0"})");
    // Five times the 1000 byte limit below, while the manifest fits well within it.
    test::write_file(root.path() / "big.bin", std::string(5000, 'b'));
    server = std::make_unique<HttpsServer>(root.path());
    trust.ca_file = HttpsServer::ca_file();
  }
  TempDir root;
  std::unique_ptr<HttpsServer> server;
  FetchTrust trust;
  FetchLimits limits{1000, 20s, 10s};
};

TEST_F(HttpsFetch, ServesOverVerifiedTlsAndFollowsHttpsRedirects) {
  auto got = https_get(server->url("manifest.json"), limits, trust);
  ASSERT_TRUE(got.body) << got.error;
  EXPECT_EQ(*got.body, R"({"version":"1.0.0"})");

  auto redirected = https_get(server->url("redirect/manifest.json"), limits, trust);
  ASSERT_TRUE(redirected.body) << redirected.error;
  EXPECT_EQ(*redirected.body, R"({"version":"1.0.0"})");

  // By name, with the connection sent to the test server: the name is what is verified.
  FetchTrust named = trust;
  // In libcurl's connect-to form, host and port come first and the address really dialled after
  // them. The URL can thus keep its name and default port 443 while the server listens on a port
  // of its own.
  named.connect_to = {"updates.pelkrow.test:443:127.0.0.1:" + std::to_string(server->port())};
  auto by_name = https_get("https://updates.pelkrow.test/manifest.json", limits, named);
  ASSERT_TRUE(by_name.body) << by_name.error;
}

TEST_F(HttpsFetch, RefusesWhatItCannotTrustOrWillNotHold) {
  struct Case {
    std::string what, url;
    FetchTrust trust;
    std::string error_part;
  };
  FetchTrust wrong_name = trust;
  // The connection itself succeeds here, so what remains to refuse is the name, which the
  // certificate does not cover.
  wrong_name.connect_to = {"elsewhere.example:443:127.0.0.1:" + std::to_string(server->port())};
  const std::vector<Case> cases = {
      {"system store only", server->url("manifest.json"), {}, "certificate"},
      {"redirect to http", server->url("redirect-http/manifest.json"), trust, "http"},
      {"plain http", "http://127.0.0.1:" + std::to_string(server->port()) + "/manifest.json", trust, "http"},
      {"name not in the certificate", "https://elsewhere.example/manifest.json", wrong_name, "elsewhere.example"},
      {"oversized with a length", server->url("big.bin"), trust, "larger than 1000 bytes"},
      {"oversized without a length", server->url("unsized/big.bin"), trust, "larger than 1000 bytes"},
      {"missing", server->url("nothing.json"), trust, "the server answered 404"},
  };
  for (const auto& c : cases) {
    auto got = https_get(c.url, limits, c.trust);
    EXPECT_FALSE(got.body) << c.what;
    EXPECT_NE(got.error.find(c.error_part), std::string::npos) << c.what << ": " << got.error;
  }
}

// An older libcurl refuses the https-only options; then nothing is fetched.
// Were they ever lost silently, the final address still has to be https.
TEST_F(HttpsFetch, ARefusedSafetyOptionOrAPlainHttpAnswerFetchesNothing) {
  test::FixtureSupervisor plain([](const test::RecordedRequest&) { return test::Reply::json(200, "{}"); });
  const std::string http_url = plain.url() + "/manifest.json";
  for (const char* option : {"CURLOPT_PROTOCOLS_STR", "CURLOPT_REDIR_PROTOCOLS_STR", "CURLOPT_SSL_VERIFYPEER",
                             "CURLOPT_MAXFILESIZE_LARGE", "CURLOPT_CAINFO"}) {
    FetchTrust old_library = trust;
    // A number stands in for the library's answer to that option, and an empty optional leaves the
    // option alone. Each round therefore has one refused option, and the error must name it.
    old_library.library_answer = [option](std::string_view name) -> std::optional<int> {
      if (name == option) return 48;  // CURLE_UNKNOWN_OPTION
      return std::nullopt;
    };
    auto got = https_get(server->url("manifest.json"), limits, old_library);
    EXPECT_FALSE(got.body) << option;
    EXPECT_NE(got.error.find(std::string("not fetched: the transfer library (libcurl.so.4) refused ") + option),
              std::string::npos)
        << got.error;
  }
  // The plain server is still untouched, so the single request counted at the end belongs to the
  // last fetch.
  EXPECT_TRUE(plain.requests().empty());

  FetchTrust limits_lost = trust;
  limits_lost.library_answer = [](std::string_view name) -> std::optional<int> {
    // Both protocol options now claim success without taking effect, which lets the http request
    // through to the check of the final address.
    if (name.ends_with("PROTOCOLS_STR")) return 0;
    return std::nullopt;
  };
  auto got = https_get(http_url, limits, limits_lost);
  EXPECT_FALSE(got.body);
  EXPECT_EQ(got.error, http_url + ": the answer came from " + http_url + ", which is not https");
  // The request did go out, which proves that the answer was refused after it arrived and not
  // before.
  EXPECT_EQ(plain.requests().size(), 1u);
}

TEST_F(HttpsFetch, AStalledServerIsBoundedByTheTotalTime) {
  const auto started = std::chrono::steady_clock::now();
  auto got = https_get(server->url("stall"), FetchLimits{1 << 20, 1500ms, 1000ms}, trust);
  EXPECT_FALSE(got.body);
  // Leaving out the first letter matches both "Timed out" and "timed out".
  EXPECT_NE(got.error.find("imed out"), std::string::npos) << got.error;
  // Far above the 1.5 s total, so a slow machine does not fail the test but a fetch without a
  // bound does.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
}

}  // namespace
}  // namespace pelkrow
