/*
 * Checks notifications at two levels: clip_text and read_notification are called directly, and
 * serve_notify runs as a coroutine whose HTTP answer is compared field by field. The fixture runs
 * that coroutine on the test's own thread with a ready-made body, so no socket takes part. The
 * outcome test sends its requests through one fixture, and settings made on the fake notifier stay
 * for the requests after them, so the order of its steps matters.
 */
#include "shell/server/notify/notify.hpp"
#include "fakes.hpp"
#include "stderr_capture.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>

namespace pelkrow {
namespace {

using namespace testing_support;

TEST(ClipText, CollapsesWhiteSpaceAndCutsByCodePoints) {
  const std::string astral = "\xF0\x9F\x98\x80";  // U+1F600, one character
  auto repeat = [](const std::string& s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
  };
  // Three bytes but one character, and it counts towards the limit: 121 x's at a limit of 120
  // become 119 x's and this.
  const std::string ellipsis = "\xE2\x80\xA6";
  struct Case {
    std::string in;
    std::size_t n;
    std::string out;
  };
  // White space is collapsed before the length is measured: "ab   cd" becomes "ab cd", five
  // characters, so a limit of 4 keeps "ab " and adds the ellipsis. Literals are split after an
  // escape because a following letter such as b would be read as another hex digit.
  const std::vector<Case> cases = {
      {"  hello\t\r\n  world \x0B\x0C", 120, "hello world"},
      {"a\xC2\x85" "b\xC2\xA0" "c\xE1\x9A\x80" "d\xE2\x80\x80" "e\xE2\x80\x8A" "f\xE2\x80\xA8" "g\xE2\x80\xA9"
       "h\xE2\x80\xAF" "i\xE2\x81\x9F" "j\xE3\x80\x80" "k",
       120, "a b c d e f g h i j k"},
      // Not White_Space: zero-width space and the BOM stay.
      {"a\xE2\x80\x8B" "b\xEF\xBB\xBF", 120, "a\xE2\x80\x8B" "b\xEF\xBB\xBF"},
      {" \t\n ", 120, ""},
      {repeat("x", 120), 120, repeat("x", 120)},
      {repeat("x", 121), 120, repeat("x", 119) + ellipsis},
      {repeat("y", 300), 300, repeat("y", 300)},
      {repeat("y", 301), 300, repeat("y", 299) + ellipsis},
      {repeat(astral, 121), 120, repeat(astral, 119) + ellipsis},
      {repeat(astral, 120), 120, repeat(astral, 120)},
      {"ab   cd", 4, "ab " + ellipsis},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(clip_text(c.in, c.n), c.out);
  }
}

TEST(ReadNotification, AcceptsOnlyTitleAndOptionalBody) {
  auto ok = read_notification(R"( {"title":"Build done","body":"All green"} )");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->title, "Build done");
  EXPECT_EQ(ok->body, "All green");
  auto only_title = read_notification("{\"body\":\"b\",\"title\":\"t\\u00e9\\ud83d\\ude00\"}\n");
  ASSERT_TRUE(only_title);
  EXPECT_EQ(only_title->title, "t\xC3\xA9\xF0\x9F\x98\x80");
  // An empty title is still well-formed here. serve_notify turns down blank titles itself, with a
  // message of its own.
  ASSERT_TRUE(read_notification(R"({"title":""})"));

  for (const char* bad : {
           "", "   ", "null", "[]", R"(["t"])", "{}", R"({"body":"x"})",
           R"({"title":"t","body":null})", R"({"title":null})", R"({"title":1})",
           R"({"title":"t","extra":1})", R"({"title":"t","extra":"x"})", R"({"title":"a","title":"b"})",
           R"({"title":"t","body":"a","body":"b"})", R"({"title":{"x":"y"}})", R"({"title":["x"]})",
           R"({"title":"t"} x)", R"({"title":"t"}{})", R"({"title":"t")", R"({"Title":"t"})",
           "{\"title\":\"\xFF\"}", R"({"title":"t"} /*c*/)",
       }) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(read_notification(bad));
  }
}

class ServeNotify : public ::testing::Test {
 protected:
  StateBundle bundle;
  boost::asio::thread_pool blocking{1};
  boost::asio::io_context io;
  // Counts reader calls, to show that a wrong method is refused before the body is read.
  int body_reads = 0;

  // Runs one request to its end. A body of nullopt plays the part of one that exceeds the limit.
  Answer call(http::verb method, std::optional<std::string> body) {
    BodyReader reader = [this, body](std::size_t limit) -> boost::asio::awaitable<std::optional<std::string>> {
      ++body_reads;
      EXPECT_EQ(limit, 8192u);
      co_return body;
    };
    auto done = boost::asio::co_spawn(io, serve_notify(*bundle.state, method, reader, blocking),
                                      boost::asio::use_future);
    // run() leaves the context stopped once it has no work. Without restart() the second request
    // would never run and get() would wait forever.
    io.restart();
    io.run();
    return done.get();
  }
};

TEST_F(ServeNotify, MapsEveryOutcomeToItsAnswer) {
  Answer get = call(http::verb::get, "{}");
  EXPECT_EQ(get.result_int(), 405);
  EXPECT_EQ(body_reads, 0);

  EXPECT_EQ(call(http::verb::post, std::nullopt).body(),
            R"({"error":"too_large","message":"A notification is a title and a short text"})");
  EXPECT_EQ(call(http::verb::post, R"({"title":"t","x":1})").body(),
            R"({"error":"bad_request","message":"Expected {title, body}"})");
  EXPECT_EQ(call(http::verb::post, "{\"title\":\" \\t\\n \"}").body(),
            R"({"error":"bad_request","message":"A notification needs a title"})");

  Answer shown = call(http::verb::post, "{\"title\":\"Build\\tdone\\r\\nnow\"}");
  EXPECT_EQ(shown.result_int(), 200);
  EXPECT_EQ(shown.body(), R"({"shown":true})");
  EXPECT_EQ(shown[http::field::content_type], "application/json");
  // One entry after five requests: the four refused ones left nothing here.
  ASSERT_EQ(bundle.notifier->shown.size(), 1u);
  EXPECT_EQ(bundle.notifier->shown[0], (std::pair<std::string, std::string>{"Build done now", ""}));

  bundle.notifier->outcome = {NotifyKind::Denied, ""};
  Answer denied = call(http::verb::post, R"({"title":"t"})");
  EXPECT_EQ(denied.result_int(), 503);
  EXPECT_EQ(denied.body(),
            R"({"error":"notifications_denied","message":"Notifications are turned off for Pelkrow in the system settings"})");

  bundle.notifier->outcome = {NotifyKind::Failed, "dbus said no"};
  // Captures this one request, since the notifier's own detail belongs in the log while the page
  // gets only a fixed text.
  StderrCapture capture;
  Answer failed = call(http::verb::post, R"({"title":"t"})");
  std::string logged = capture.finish();
  EXPECT_EQ(failed.result_int(), 503);
  EXPECT_EQ(failed.body(),
            R"({"error":"notifications_unavailable","message":"The notification could not be shown"})");
  EXPECT_EQ(logged, "[pelkrow-desktop] notification not shown: dbus said no\n");

  // The outcome is still Failed from above, so the 500 shows that the exception was handled apart
  // from it.
  bundle.notifier->throws = true;
  Answer thrown = call(http::verb::post, R"({"title":"t"})");
  EXPECT_EQ(thrown.result_int(), 500);
  EXPECT_EQ(thrown.body(), R"({"error":"internal","message":"The notification failed"})");

  bundle.state->notifier = nullptr;
  EXPECT_EQ(call(http::verb::post, R"({"title":"t"})").body(),
            R"({"error":"notifications_unavailable","message":"This shell cannot show notifications"})");
}

}  // namespace
}  // namespace pelkrow
