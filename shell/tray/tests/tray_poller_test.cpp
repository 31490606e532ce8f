/*
 * Runs the tray's poll against a fixture Supervisor with canned replies and checks which requests
 * it makes, which state it settles on and what it draws on a fake tray. A pass compares what it
 * finds with the snapshot in the shared cell, redraws on a difference and leaves the new snapshot
 * there, so the cell's starting value decides whether a redraw is due. Two tests run single passes
 * to their end, one lets the repeating poller run, and the last calls the redraw alone.
 */
#include "shell/tray/tray_poller.hpp"

#include "shell/tray/tests/fake_tray.hpp"
#include "shell/tray/tests/fixture_supervisor.hpp"
#include "shell/tray/tests/run_task.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <gtest/gtest.h>

namespace pelkrow {
namespace {

using namespace std::chrono_literals;
using test::FakeApp;
using test::FakeTray;
using test::FixtureHome;
using test::FixtureSupervisor;
using test::Reply;

const std::string killswitch = "/api/v1/killswitch";
const std::string approvals = "/api/v1/approvals?status=pending";
const std::string workers = "/api/v1/workers";

Reply engaged(bool on) {
  return Reply::json(200, std::string(R"({"engaged":)") + (on ? "true" : "false") +
                              R"(,"engagedAt":null,"by":null})");
}
// Builds ids ap0, ap1 and so on, with a comma before all but the first: pending(2) gives
// {"approvals":[{"id":"ap0"},{"id":"ap1"}]}, and pending(0) an empty list.
Reply pending(int n) {
  std::string list;
  for (int i = 0; i < n; ++i) list += std::string(i ? "," : "") + R"({"id":"ap)" + std::to_string(i) + R"("})";
  return Reply::json(200, R"({"approvals":[)" + list + "]}");
}
Reply paused(bool on) {
  return Reply::json(200, std::string(R"({"workers":[],"allPaused":)") + (on ? "true" : "false") + "}");
}

std::string find_item(const TrayMenu& menu, const std::string& id) {
  for (const auto& item : menu)
    if (item.id == id) return item.text + (item.enabled ? " (on)" : " (off)");
  return "<none>";
}

// Reads the RGBA bytes at x 25, y 25, which on a 32x32 icon start at (25 * 32 + 25) * 4 = 3300.
// That pixel lies well inside the badge disc, so it holds the plain badge colour.
BadgeColour badge_of(const TrayImage& image) {
  const std::size_t at = (25 * image.width + 25) * 4;
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

// One canned Supervisor and what a single pass must make of it; items lists just the entries worth
// checking, and an empty map checks none.
struct PassCase {
  std::string name;
  bool announced;
  std::map<std::string, Reply> routes;
  TrayState state;
  std::string tooltip;
  std::vector<std::string> asked;            // request targets in order
  std::map<std::string, std::string> items;  // menu id -> "text (on|off)"
};

TEST(TrayPoller, OnePassDecidesTheStateFromTheSupervisor) {
  // An engaged killswitch settles the state, so approvals are not asked. A killswitch answer that
  // fails or cannot be read counts as not engaged and the pass goes on. Approvals that cannot be
  // read end the pass as not running, without asking for workers. An unreadable workers answer,
  // here one with a repeated key, counts as not paused, hence "tray-pause" in that case.
  const std::vector<PassCase> cases = {
      {"no discovery", false, {}, TrayState::not_running(),
       "Pelkrow: Supervisor not running", {},
       {{"tray-inbox", "Open the inbox (off)"},
        {"tray-pause", "Pause all agents (each finishes its step) (off)"},
        {"tray-stop-all", "Stop all agents (off)"}}},
      {"stop-all engaged with approvals pending", true,
       {{killswitch, engaged(true)}, {approvals, pending(2)}, {workers, paused(false)}},
       TrayState::all_stopped(), "Pelkrow: Everything is stopped: nothing runs",
       {"GET " + killswitch, "GET " + workers},
       {{"tray-start", "Start again (on)"}, {"tray-stop-all", "<none>"}}},
      {"killswitch fails, approvals decide", true,
       {{killswitch, Reply::json(500, R"({"error":"internal","message":"boom"})")},
        {approvals, pending(2)}, {workers, paused(false)}},
       TrayState::needs_you(2), "Pelkrow: 2 items need you",
       {"GET " + killswitch, "GET " + approvals, "GET " + workers},
       {{"tray-inbox", "Open the inbox (2) (on)"}, {"tray-stop-all", "Stop all agents (on)"}}},
      {"unreadable killswitch and workers", true,
       {{killswitch, Reply::json(200, R"({"engaged":"yes"})")}, {approvals, pending(0)},
        {workers, Reply::json(200, R"({"allPaused":true,"allPaused":true})")}},
       TrayState::clear(), "Pelkrow: Nothing needs you",
       {"GET " + killswitch, "GET " + approvals, "GET " + workers},
       {{"tray-pause", "Pause all agents (each finishes its step) (on)"}}},
      {"approvals without approvals", true,
       {{killswitch, engaged(false)}, {approvals, Reply::json(200, R"({"items":[]})")},
        {workers, paused(true)}},
       TrayState::not_running(), "Pelkrow: Supervisor not running",
       {"GET " + killswitch, "GET " + approvals}, {}},
      {"three pending, all paused", true,
       {{killswitch, engaged(false)}, {approvals, pending(3)}, {workers, paused(true)}},
       TrayState::needs_you(3), "Pelkrow: 3 items need you \u00b7 workers paused",
       {"GET " + killswitch, "GET " + approvals, "GET " + workers},
       {{"tray-inbox", "Open the inbox (3) (on)"}, {"tray-resume", "Resume all agents (on)"},
        {"tray-status", "3 items need you \u00b7 workers paused (off)"}}},
      {"exactly one", true,
       {{killswitch, engaged(false)}, {approvals, pending(1)}, {workers, paused(false)}},
       TrayState::needs_you(1), "Pelkrow: 1 item needs you",
       {"GET " + killswitch, "GET " + approvals, "GET " + workers},
       {{"tray-inbox", "Open the inbox (1) (on)"}}},
      {"all stopped and paused", true,
       {{killswitch, engaged(true)}, {workers, paused(true)}},
       TrayState::all_stopped(), "Pelkrow: Everything is stopped: nothing runs",
       {"GET " + killswitch, "GET " + workers},
       {{"tray-resume", "Resume all agents (on)"}, {"tray-start", "Start again (on)"}}},
  };

  Runtime runtime(2, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case keeps its recorded targets apart from those of the cases before.
    FixtureSupervisor supervisor(c.routes);
    FixtureHome home;
    if (c.announced) home.announce(supervisor.url());
    auto app = std::make_shared<FakeApp>();
    auto tray = std::make_shared<FakeTray>();
    // Something the pass will never find, so every case redraws.
    auto cell = std::make_shared<TrayCell>(TraySnapshot{TrayState::needs_you(999), true, false});

    EXPECT_TRUE(test::run_task(runtime, tray_poll_pass(app, tray, cell, home.path())));

    EXPECT_EQ(supervisor.targets(), c.asked);
    EXPECT_EQ(cell->shown.state.kind, c.state.kind);
    EXPECT_EQ(cell->shown.state.count, c.state.count);
    EXPECT_TRUE(cell->shown.window_visible);  // no main window counts as visible
    // Asserted, not just expected, because the lines below index the first image, tooltip and
    // menu.
    ASSERT_EQ(tray->calls, (std::vector<std::string>{"image", "tooltip", "menu"}));
    EXPECT_EQ(badge_of(tray->images[0]), tray_badge_colour(c.state));
    EXPECT_EQ(tray->tooltips[0], c.tooltip);
    for (const auto& [id, text] : c.items) EXPECT_EQ(find_item(tray->menus[0], id), text) << id;
  }
}

TEST(TrayPoller, WindowVisibilityAloneRedraws) {
  FixtureSupervisor supervisor(std::map<std::string, Reply>{
      {killswitch, engaged(false)}, {approvals, pending(0)}, {workers, paused(false)}});
  FixtureHome home;
  home.announce(supervisor.url());
  auto app = std::make_shared<FakeApp>();
  app->main = std::make_shared<test::FakeWindow>();
  app->main->visible = false;
  auto tray = std::make_shared<FakeTray>();
  // Equal to what the pass will find except for the visible window, so a redraw can come from
  // nothing else.
  auto cell = std::make_shared<TrayCell>(TraySnapshot{TrayState::clear(), false, true});

  Runtime runtime(2, 1);
  EXPECT_TRUE(test::run_task(runtime, tray_poll_pass(app, tray, cell, home.path())));
  EXPECT_FALSE(cell->shown.window_visible);
  EXPECT_EQ(tray->calls.size(), 3u);
}

TEST(TrayPoller, SteadyStateCostsNoTrayCalls) {
  FixtureSupervisor supervisor(std::map<std::string, Reply>{
      {killswitch, engaged(false)}, {approvals, pending(2)}, {workers, paused(false)}});
  FixtureHome home;
  home.announce(supervisor.url());
  auto app = std::make_shared<FakeApp>();
  auto tray = std::make_shared<FakeTray>();
  // The first pass must find a difference from this default snapshot; the later ones compare with
  // what that pass stored.
  auto cell = std::make_shared<TrayCell>(TraySnapshot{});

  Runtime runtime(2, 1);
  TrayPollerOptions options;
  options.pause = 10ms;
  boost::asio::co_spawn(runtime.executor(), tray_poller(app, tray, cell, home.path(), options),
                        boost::asio::detached);
  // A pass makes three requests here, so the ninth one shows that two passes are complete and a
  // third has got as far as its last question.
  ASSERT_TRUE(supervisor.wait_for_requests(9, 30s));  // three passes
  // The poller is detached and repeats, so the runtime is stopped before the fake's calls are read
  // without its lock.
  runtime.shutdown();

  EXPECT_EQ(tray->calls, (std::vector<std::string>{"image", "tooltip", "menu"}));
  EXPECT_EQ(tray->tooltips[0], "Pelkrow: 2 items need you");
}

TEST(TrayPoller, MenuFailureIsLoggedAndTheRestIsStillSet) {
  FakeTray tray;
  // The menu is set last, so its failure comes after the image and tooltip calls; the failed call
  // is itself recorded, which makes three.
  tray.menu_error = "no menu for you";
  testing::internal::CaptureStderr();
  redraw_tray(tray, TraySnapshot{TrayState::clear(), false, true});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "[pelkrow-desktop] tray menu failed: no menu for you\n");
  EXPECT_EQ(tray.calls, (std::vector<std::string>{"image", "tooltip", "menu"}));
  EXPECT_EQ(tray.tooltips[0], "Pelkrow: Nothing needs you");
}

}  // namespace
}  // namespace pelkrow
