/*
 * Clicks tray items on a fake app and checks what comes out: raw HTTP requests at a local fixture
 * Supervisor, calls on a fake window, exit codes and stderr. The click handler only starts its
 * request tasks, so the first test waits on the fixture for each request and reads stderr once the
 * runtime is down. The middle test skips the handler and runs the request coroutines to their end,
 * which ties the log text to a single outcome.
 */
#include "shell/tray/tray_commands.hpp"

#include "shell/tray/tests/fixture_supervisor.hpp"
#include "shell/tray/tests/run_task.hpp"

#include <gtest/gtest.h>

namespace pelkrow {
namespace {

using namespace std::chrono_literals;
using test::FakeApp;
using test::FixtureHome;
using test::FixtureSupervisor;
using test::Reply;

TEST(TrayCommands, StopAllAndStartAgainReachTheKillswitch) {
  // The keys hold no method, so the one killswitch entry answers both the POST and the DELETE.
  FixtureSupervisor supervisor(std::map<std::string, Reply>{
      {"/api/v1/killswitch", Reply::json(200, R"({"engaged":true,"engagedAt":null,"by":null})")},
      {"/api/v1/workers/pause", Reply::json(200, "{}")}});
  FixtureHome home;
  home.announce(supervisor.url(), "tok");
  auto app = std::make_shared<FakeApp>();
  Runtime runtime(2, 1);

  testing::internal::CaptureStderr();
  on_tray_menu_event(app, runtime.executor(), home.path(), "tray-stop-all");
  // The handler does not await its tasks and the requests are compared by position below, so each
  // one must arrive before the next click.
  ASSERT_TRUE(supervisor.wait_for_requests(1, 30s));
  on_tray_menu_event(app, runtime.executor(), home.path(), "tray-start");
  ASSERT_TRUE(supervisor.wait_for_requests(2, 30s));
  on_tray_menu_event(app, runtime.executor(), home.path(), "tray-pause");
  ASSERT_TRUE(supervisor.wait_for_requests(3, 30s));
  // A recorded request does not mean that its answer has been handled, so stderr is read only
  // after the shutdown.
  runtime.shutdown();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  const std::string head = " HTTP/1.1\r\nhost: 127.0.0.1:" + std::to_string(supervisor.port()) +
                           "\r\nauthorization: Bearer tok\r\n\r\n";
  auto requests = supervisor.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].raw, "POST /api/v1/killswitch" + head);  // no body, no length
  EXPECT_EQ(requests[1].raw, "DELETE /api/v1/killswitch" + head);
  EXPECT_EQ(requests[2].raw, "POST /api/v1/workers/pause" + head);
}

TEST(TrayCommands, LogsOnlyWhenNoAnswerCame) {
  struct Case {
    std::string name;
    std::function<boost::asio::awaitable<void>(std::filesystem::path)> task;
    bool announced;
    bool listening;
    std::string log;
  };
  using boost::beast::http::verb;
  // The lambdas supply the default limits and give both coroutines one signature for the table.
  auto resume = [](std::filesystem::path h) { return pause_resume_request(h, "/workers/resume"); };
  auto pause = [](std::filesystem::path h) { return pause_resume_request(h, "/workers/pause"); };
  auto stop = [](std::filesystem::path h) { return killswitch_request(h, verb::post); };
  auto start = [](std::filesystem::path h) { return killswitch_request(h, verb::delete_); };
  const std::vector<Case> cases = {
      {"pause while the Supervisor is down", pause, false, true, ""},
      {"resume refused with 409", resume, true, true, ""},
      {"stop all refused", stop, true, true, ""},
      {"pause without an answer", pause, true, false,
       "[pelkrow-desktop] tray: the pause/resume request failed\n"},
      {"start again without an answer", start, true, false,
       "[pelkrow-desktop] tray: the Stop all request failed\n"},
  };
  Runtime runtime(2, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A 409 still counts as an answer, so the refused cases must stay silent.
    FixtureSupervisor supervisor([](const test::RecordedRequest&) {
      return Reply::json(409, R"({"error":"conflict","message":"Already so"})");
    });
    FixtureHome home;
    if (c.announced)
      home.announce(c.listening ? supervisor.url()
                                : "http://127.0.0.1:" + std::to_string(test::closed_port()));
    testing::internal::CaptureStderr();
    test::run_task(runtime, c.task(home.path()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.log);
    // Without discovery the task ends before it sends anything, and with the closed port the
    // request goes elsewhere, so in both cases the fixture sees nothing.
    EXPECT_EQ(supervisor.requests().size(), c.announced && c.listening ? 1u : 0u);
  }
}

TEST(TrayCommands, WindowItemsAndQuit) {
  auto app = std::make_shared<FakeApp>();
  Runtime runtime(1, 1);
  const std::filesystem::path home = "/nonexistent-pelkrow-home";

  // Without a main window the window items do nothing.
  on_tray_menu_event(app, runtime.executor(), home, "tray-open");
  on_tray_menu_event(app, runtime.executor(), home, "tray-inbox");

  app->main = std::make_shared<test::FakeWindow>();
  on_tray_menu_event(app, runtime.executor(), home, "tray-inbox");
  EXPECT_EQ(app->main->calls,
            (std::vector<std::string>{"show", "unminimize", "focus",
                                      R"(eval window.location.hash = "#/inbox";)"}));
  app->main->calls.clear();
  on_tray_menu_event(app, runtime.executor(), home, "tray-open");
  EXPECT_EQ(app->main->calls, (std::vector<std::string>{"show", "unminimize", "focus"}));

  // Hash text reaches the page as a string, never as code.
  app->main->calls.clear();
  // The quote comes out escaped, while the slashes and U+2028 pass through as they are; all of it
  // stays inside the string literal.
  show_main_window(*app, "#/x\";alert(1)//\u2028");
  EXPECT_EQ(app->main->calls.back(),
            "eval window.location.hash = \"#/x\\\";alert(1)//\u2028\";");

  // No branch takes the status line's id, and ids are matched with their case, so neither click
  // may exit.
  on_tray_menu_event(app, runtime.executor(), home, "tray-status");
  on_tray_menu_event(app, runtime.executor(), home, "TRAY-QUIT");
  EXPECT_TRUE(app->exit_codes.empty());
  on_tray_menu_event(app, runtime.executor(), home, "tray-quit");
  EXPECT_EQ(app->exit_codes, std::vector<int>{0});
}

}  // namespace
}  // namespace pelkrow
