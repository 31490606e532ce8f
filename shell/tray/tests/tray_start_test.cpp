/*
 * Starts the tray through a factory that hands back a fake, or nothing, and checks both the first
 * item and what polling makes of it. The factory keeps the item it is given, so the test can look
 * at the initial icon, tooltip and menu, and later fire its click callback. With no tray, the
 * start must report false and log the reason.
 */
#include "shell/tray/tray_start.hpp"

#include "shell/tray/tests/fake_tray.hpp"
#include "shell/runtime/runtime.hpp"
#include "shell/tray/tests/fixture_supervisor.hpp"

#include <gtest/gtest.h>

namespace pelkrow {
namespace {

using namespace std::chrono_literals;

TEST(TrayStart, BuildsTheNotRunningTrayThenPolls) {
  // The pending entry is a bare 1, not an object, since only the length of the list matters for
  // the count.
  test::FixtureSupervisor supervisor(std::map<std::string, test::Reply>{
      {"/api/v1/killswitch", test::Reply::json(200, R"({"engaged":false})")},
      {"/api/v1/approvals?status=pending", test::Reply::json(200, R"({"approvals":[1]})")},
      {"/api/v1/workers", test::Reply::json(200, R"({"allPaused":false})")}});
  test::FixtureHome home;
  home.announce(supervisor.url());
  auto app = std::make_shared<test::FakeApp>();
  auto tray = std::make_shared<test::FakeTray>();
  Runtime runtime(2, 1);

  NewTrayItem seen;
  const bool started = start_tray(app, runtime.executor(), home.path(), [&](NewTrayItem item) {
    seen = std::move(item);
    return TrayItemResult{tray, {}};
  });
  ASSERT_TRUE(started);
  EXPECT_EQ(seen.id, "pelkrow");
  EXPECT_EQ(seen.tooltip, "Pelkrow: Supervisor not running");
  const std::size_t centre = (25 * 32 + 25) * 4;
  EXPECT_EQ(seen.icon.pixels[centre], 138);  // the grey badge
  EXPECT_EQ(seen.menu.front().text, "Supervisor not running");

  // The first pass finds one pending approval and redraws.
  // Waits sized for a loaded machine.
  ASSERT_TRUE(supervisor.wait_for_requests(3, 30s));
  // The third request arrives before its answer is drawn, so the test looks for the tooltip under
  // the fake's lock, as the redraw may run on another thread.
  for (auto deadline = std::chrono::steady_clock::now() + 30s;
       std::chrono::steady_clock::now() < deadline;) {
    {
      std::lock_guard lock(tray->mutex);
      if (!tray->tooltips.empty()) break;
    }
    std::this_thread::sleep_for(20ms);
  }
  runtime.shutdown();
  ASSERT_FALSE(tray->tooltips.empty());
  EXPECT_EQ(tray->tooltips[0], "Pelkrow: 1 item needs you");

  // Clicks reach the commands.
  app->main = std::make_shared<test::FakeWindow>();
  // Quit calls exit directly and starts no task, so it still works after the shutdown.
  seen.on_menu_event("tray-quit");
  EXPECT_EQ(app->exit_codes, std::vector<int>{0});
}

TEST(TrayStart, NoTrayItemIsLoggedAndStartUpGoesOn) {
  auto app = std::make_shared<test::FakeApp>();
  Runtime runtime(1, 1);
  testing::internal::CaptureStderr();
  const bool started = start_tray(app, runtime.executor(), "/nonexistent", [](NewTrayItem) {
    return TrayItemResult{nullptr, "no indicator service"};
  });
  EXPECT_FALSE(started);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[pelkrow-desktop] no tray item: no indicator service\n");
}

}  // namespace
}  // namespace pelkrow
