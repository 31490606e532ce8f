// The quiet-moment check and the exit handling's install, with the debug
// switch on for this whole binary.
#include "shell/updater/update_state.hpp"

#include "shell/server/tests/stderr_capture.hpp"
#include "shell/supervisor/tests/test_support.hpp"
#include "shell/tray/tests/fixture_supervisor.hpp"
#include "shell/tray/tests/run_task.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>

namespace {
// Runs during static initialisation, so the variable is already in the environment before main
// starts a test. The last argument replaces a value inherited from the caller. The result is kept
// so that a test which depends on the switch can assert it.
const bool debug_on = [] { return ::setenv("PELKROW_DESKTOP_DEBUG", "", 1) == 0; }();
}  // namespace

namespace pelkrow {
namespace {

namespace fs = std::filesystem;
using test::FixtureHome;
using test::FixtureSupervisor;
using test::Reply;

// Replaces the real service with scripted answers. Tests put a pending update into the state
// directly, so check and download only return an error text. Apart from the counter the fields are
// plain, so set them while no install is running.
class CountingService final : public UpdateService {
 public:
  // Atomic because the test thread polls it while an install is still held open on a runtime
  // thread.
  std::atomic<int> installs{0};
  // No value means the install succeeds; a text is what the log prints after "install failed: ".
  std::optional<std::string> install_error;
  // A text here ends the attempt before install is called, so the counter stays as it was and a
  // running Supervisor is left alone.
  std::optional<std::string> blocker;
  std::function<void()> during_install;
  std::optional<std::string> install_blocker() override { return blocker; }
  std::variant<std::optional<UpdateDescription>, std::string> check(const std::vector<boost::urls::url>&) override {
    return std::string("not used");
  }
  std::variant<DownloadedPackage, std::string> download(const UpdateDescription&) override {
    return std::string("not used");
  }
  std::optional<std::string> install(const UpdateDescription&, const std::string&) override {
    // Counted before the hook runs: a test whose hook blocks can then see from the count that the
    // install has been entered.
    ++installs;
    if (during_install) during_install();
    return install_error;
  }
};

class QuietMoment : public ::testing::Test {
 protected:
  // The handler reads tasks_reply through this at each request, so a test can change the answer
  // between requests. tasks_reply is declared before the server, so it exists before the server
  // starts and outlives it.
  QuietMoment()
      : supervisor([this](const test::RecordedRequest&) { return tasks_reply; }) {
    state->home = home.path();
    state->supervisor = std::make_shared<Supervisor>(home.path(), std::nullopt);
    state->service = service;
    state->executor = runtime.executor();
    // A raw pointer into the runtime member. The runtime is declared before the state, so it is
    // destroyed after the fixture lets go of its share.
    state->blocking = &runtime.blocking_pool();
  }
  // CountingService ignores both the description and the bytes; of these values only the version
  // 0.2.0 shows up, in the expected log lines.
  void make_pending() { state->put_pending({{"0.2.0", "0.1.1", "", "", "https://u/p", "s"}, "bytes"}); }

  Reply tasks_reply = Reply::json(200, R"({"tasks":[]})");
  FixtureSupervisor supervisor;
  FixtureHome home;
  Runtime runtime{2, 2};
  std::shared_ptr<CountingService> service = std::make_shared<CountingService>();
  std::shared_ptr<UpdateState> state = std::make_shared<UpdateState>();
};

TEST_F(QuietMoment, CheckReadsTheSupervisorsTasks) {
  // No discovery: idle, and nobody is asked.
  EXPECT_EQ(test::run_task(runtime, quiet_moment_check(home.path())), TaskActivity::idle());
  EXPECT_TRUE(supervisor.requests().empty());

  home.announce(supervisor.url());
  // Two of the first three tasks are active, hence Busy(2). The 500 answer carries a readable
  // empty list on purpose: judged by its body alone it would be Idle, so the status has to count
  // too.
  const std::vector<std::pair<Reply, std::string>> cases = {
      {Reply::json(200, R"({"tasks":[{"state":"in_progress"},{"state":"shipping"},{"state":"done"}]})"), "Busy(2)"},
      {Reply::json(200, R"({"tasks":[{"state":"done"}]})"), "Idle"},
      {Reply::json(500, R"({"tasks":[]})"), "Unknown"},
      {Reply::json(200, R"({"tasks":[{"id":"no state"}]})"), "Unknown"},
  };
  for (const auto& [reply, expected] : cases) {
    tasks_reply = reply;
    EXPECT_EQ(test::run_task(runtime, quiet_moment_check(home.path())).debug_text(), expected);
  }
  EXPECT_EQ(supervisor.targets().back(), "GET /api/v1/tasks");

  // A discovery file that names a port where nobody listens gives unknown, while a missing
  // discovery file gives idle. Only the second says that no Supervisor is there.
  test::FixtureHome gone;
  gone.announce("http://127.0.0.1:" + std::to_string(test::closed_port()));
  EXPECT_EQ(test::run_task(runtime, quiet_moment_check(gone.path())), TaskActivity::unknown());
}

TEST_F(QuietMoment, QuitWithNothingPendingAsksNobodyAndSaysNothing) {
  // The Supervisor is announced and could answer, so the empty request list shows that the pending
  // update is looked for before the tasks are.
  home.announce(supervisor.url());
  testing_support::StderrCapture log;
  install_on_quit(state);
  EXPECT_EQ(log.finish(), "");
  EXPECT_TRUE(supervisor.requests().empty());
}

TEST_F(QuietMoment, QuitWhileTasksRunLeavesTheUpdateUninstalled) {
  // The exact log below depends on the debug switch, so the test stops here if setting it failed.
  ASSERT_TRUE(debug_on);
  home.announce(supervisor.url());
  tasks_reply = Reply::json(200, R"({"tasks":[{"state":"in_progress"},{"state":"shipping"},{"state":"done"}]})");
  make_pending();
  testing_support::StderrCapture log;
  install_on_quit(state);
  EXPECT_EQ(log.finish(),
            "[pelkrow-desktop] updates: waiting (Busy(2))\n"
            "[pelkrow-desktop] updates: tasks are running; the update waits for the next quiet moment\n");
  EXPECT_EQ(service->installs, 0);
}

TEST_F(QuietMoment, QuitAtAQuietMomentInstallsOnceAndReportsAFailure) {
  make_pending();  // no supervisor.json: quiet without a request
  service->install_error = "the package is not an archive";
  testing_support::StderrCapture log;
  install_on_quit(state);
  EXPECT_EQ(log.finish(),
            "[pelkrow-desktop] updates: installing 0.2.0 on quit (no task running)\n"
            "[pelkrow-desktop] updates: install failed: the package is not an archive\n");
  EXPECT_EQ(service->installs, 1);
  EXPECT_FALSE(state->has_pending());  // not tried again in this run
  EXPECT_TRUE(supervisor.requests().empty());

  service->install_error.reset();
  // The failed attempt used up the pending update, so the successful half needs a new one.
  make_pending();
  testing_support::StderrCapture installed;
  install_on_quit(state);
  EXPECT_EQ(installed.finish(),
            "[pelkrow-desktop] updates: installing 0.2.0 on quit (no task running)\n"
            "[pelkrow-desktop] updates: Pelkrow 0.2.0 is installed and starts next time the app opens\n");
}

TEST_F(QuietMoment, TwoCallersAtOnceInstallTheUpdateOnlyOnce) {
  make_pending();
  // The text is not compared: it says "now" or "on quit" depending on which caller wins.
  testing_support::StderrCapture log;
  auto first = boost::asio::co_spawn(runtime.executor(), install_when_quiet(state, "now"), boost::asio::use_future);
  auto second =
      boost::asio::co_spawn(runtime.executor(), install_when_quiet(state, "on quit"), boost::asio::use_future);
  // Exactly one caller may report an install, and either may be the one. Both futures are read
  // before the count, so the count is final.
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(service->installs, 1);
}

// A Supervisor child of this shell: a stand-in for node that passes the
// version check and then waits for the end of its input, as the real one does.
std::shared_ptr<Supervisor> started_supervisor(const fs::path& home, const fs::path& dir) {
  test::make_checkout(dir / "checkout");
  // exec replaces the shell with cat, so the process the Supervisor started is itself the one that
  // ends when its input closes.
  test::write_file(dir / "node", "#!/bin/sh\n[ \"$1\" = --version ] && { echo v22.12.0; exit 0; }\nexec cat >/dev/null\n");
  fs::permissions(dir / "node", fs::perms::owner_all);
  // Lives until the function returns, so the variable is still set when start() looks for node.
  test::ScopedEnv node("PELKROW_NODE", (dir / "node").c_str());
  auto supervisor = std::make_shared<Supervisor>(home, CheckoutSource{dir / "checkout"});
  testing_support::StderrCapture started;
  EXPECT_EQ(supervisor->start().state, SupervisorState::Starting);
  started.finish();
  return supervisor;
}

TEST_F(QuietMoment, TheSupervisorStopsRightBeforeAnInstallAndNotForOneThatCannotSucceed) {
  test::TempDir dir;
  state->supervisor = started_supervisor(home.path(), dir.path());
  auto running = [&] { return state->supervisor->status().state == SupervisorState::Starting; };
  ASSERT_TRUE(running());

  service->blocker = "the app folder /usr/lib/pelkrow-desktop is not writable";
  make_pending();
  testing_support::StderrCapture refused;
  EXPECT_FALSE(test::run_task(runtime, install_when_quiet(state, "now")));
  // The exact text also proves that no "stopping the Supervisor" line was written for the refused
  // install.
  EXPECT_EQ(refused.finish(),
            "[pelkrow-desktop] updates: installing 0.2.0 now (no task running)\n"
            "[pelkrow-desktop] updates: install failed: the app folder /usr/lib/pelkrow-desktop is not writable\n");
  EXPECT_EQ(service->installs, 0);
  EXPECT_TRUE(running());

  service->blocker.reset();
  // Starts as true so that the last check fails if the hook never runs.
  bool ran_at_install = true;
  // Looks at the child from inside the install, the one point where the order of stop and install
  // can be seen.
  service->during_install = [&] { ran_at_install = running(); };
  make_pending();
  testing_support::StderrCapture installed;
  EXPECT_TRUE(test::run_task(runtime, install_when_quiet(state, "now")));
  EXPECT_EQ(installed.finish(),
            "[pelkrow-desktop] updates: installing 0.2.0 now (no task running)\n"
            "[pelkrow-desktop] stopping the Supervisor this app started\n"
            "[pelkrow-desktop] updates: Pelkrow 0.2.0 is installed and starts next time the app opens\n");
  EXPECT_EQ(service->installs, 1);
  EXPECT_FALSE(ran_at_install);
}

// Quitting while the update task installs: the quit waits for the outcome,
// but not for ever.
TEST_F(QuietMoment, QuitWaitsForTheInstallThatRunsWithinItsBound) {
  std::promise<void> release;
  auto released = release.get_future().share();
  std::atomic<bool> installing{false};
  service->during_install = [&] {
    installing = true;
    released.wait();
  };
  make_pending();
  testing_support::StderrCapture log;
  auto install = boost::asio::co_spawn(runtime.executor(), install_when_quiet(state, "now"), boost::asio::use_future);
  // The quit may begin only once the install is under way; earlier, it could find the update still
  // pending and install it itself.
  ASSERT_TRUE(test::wait_until([&] { return installing.load(); }, 30));
  // install_on_quit blocks its caller, so it gets a thread of its own and the test stays free to
  // release the install.
  auto quit = std::async(std::launch::async, [&] { install_on_quit(state); });
  // A timeout is the passing result: the quit is still waiting while the install is held.
  EXPECT_EQ(quit.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  release.set_value();
  quit.get();
  EXPECT_TRUE(install.get());
  EXPECT_EQ(log.finish(),
            "[pelkrow-desktop] updates: installing 0.2.0 now (no task running)\n"
            "[pelkrow-desktop] updates: Pelkrow 0.2.0 is installed and starts next time the app opens\n");

  std::promise<void> never_before_the_end;
  auto later = never_before_the_end.get_future().share();
  service->during_install = [&] { later.wait(); };
  // Shortens the bound so that the quit gives up while the hook still holds the install.
  state->quit_waits_for_install = std::chrono::seconds(1);
  make_pending();
  testing_support::StderrCapture bounded;
  auto stuck = boost::asio::co_spawn(runtime.executor(), install_when_quiet(state, "now"), boost::asio::use_future);
  // The first half left the count at 1, so 2 means that the second install has been entered and is
  // held.
  ASSERT_TRUE(test::wait_until([&] { return service->installs == 2; }, 30));
  install_on_quit(state);
  // Must come before stuck.get(), which would otherwise wait for ever. The install then still
  // finishes and reports success, although the quit has given up on it.
  never_before_the_end.set_value();
  EXPECT_TRUE(stuck.get());
  const auto text = bounded.finish();
  // Searched for, not compared whole, because the capture also holds the lines of the install
  // itself.
  EXPECT_NE(text.find("[pelkrow-desktop] updates: the install still runs after 1 seconds; quitting\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace pelkrow
