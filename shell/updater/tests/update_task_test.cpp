// The update task's order and rhythm, on a clock the test controls, against a
// Supervisor stand-in whose tasks are busy, then unknown, then idle. The debug
// switch is on for this whole binary; built once more with
// PELKROW_TEST_DEBUG_OFF, the same cases show the debug-only lines gone.
#include "shell/updater/update_task.hpp"

#include "shell/common/log.hpp"
#include "shell/server/tests/stderr_capture.hpp"
#include "shell/tray/tests/fixture_supervisor.hpp"
#include "shell/tray/tests/run_task.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>

namespace {
#ifdef PELKROW_TEST_DEBUG_OFF
// unsetenv returns 0 on success, so debug_on is false once the variable is gone. The initializer
// runs before main, hence before a test body can log.
const bool debug_on = [] { return ::unsetenv("PELKROW_DESKTOP_DEBUG") != 0; }();
#else
// setenv returns 0 on success, so debug_on is true exactly when the switch could be set. The 1
// overwrites a value inherited from the shell.
const bool debug_on = [] { return ::setenv("PELKROW_DESKTOP_DEBUG", "", 1) == 0; }();
#endif

// A line logged only with the debug switch on.
std::string debug_line(const std::string& message) {
  // With the switch off this gives an empty string, so one expected log, joined with +, fits both
  // builds.
  return debug_on ? "[pelkrow-desktop] " + message + "\n" : std::string();
}
}  // namespace

namespace pelkrow {
namespace {

using namespace std::chrono_literals;
using test::FixtureHome;
using test::FixtureSupervisor;
using test::Reply;

using CheckOutcome = std::variant<std::optional<UpdateDescription>, std::string>;

// What happened, in order, across the clock, the service and the Supervisor.
struct Journal {
  std::mutex mutex;
  std::vector<std::string> events;
  void add(std::string e) {
    std::lock_guard guard(mutex);
    events.push_back(std::move(e));
  }
  // Gives a copy made under the lock, so a test can compare it without holding the mutex.
  std::vector<std::string> all() {
    std::lock_guard guard(mutex);
    return events;
  }
};

UpdateDescription update_020() { return {"0.2.0", "0.1.1", "notes", "", "https://u/p.tar.gz", "sig"}; }

// Plays back scripted results and notes each call in the journal. install_blocker and end_app keep
// the base class's defaults: nothing blocks an install, and ending the app does nothing.
class ScriptedService final : public UpdateService {
 public:
  explicit ScriptedService(Journal& journal) : journal_(journal) {}
  std::deque<CheckOutcome> checks;
  std::variant<DownloadedPackage, std::string> downloaded = DownloadedPackage{"package bytes"};
  std::optional<std::string> install_error;

  CheckOutcome check(const std::vector<boost::urls::url>& endpoints) override {
    // Only the first endpoint is noted, and at() throws on an empty list, so the fixture has to
    // give the state at least one.
    journal_.add("check " + std::string(endpoints.at(0).buffer()));
    // An exhausted script means "no update", so a test lists only the checks it cares about. The
    // third check in the failed-checks case gets its answer this way.
    CheckOutcome next = checks.empty() ? CheckOutcome(std::optional<UpdateDescription>()) : checks.front();
    if (!checks.empty()) checks.pop_front();
    return next;
  }
  std::variant<DownloadedPackage, std::string> download(const UpdateDescription& u) override {
    journal_.add("download " + u.version);
    // Unlike the checks, this result is not used up: every download gets the same one.
    return downloaded;
  }
  std::optional<std::string> install(const UpdateDescription& u, const std::string& bytes) override {
    journal_.add("install " + u.version + " " + bytes);
    return install_error;
  }

 private:
  Journal& journal_;
};

// Thrown out of a sleep to break the task's endless rhythm; run() catches it and reports false.
struct Stop {};

// The controllable clock: every sleep is noted and returns at once; the task
// is stopped once it has slept `budget` times.
UpdateSleep test_clock(Journal& journal, std::size_t budget, std::function<void()> on_sleep = {}) {
  // The count is shared, so copies of the returned callable spend the same budget.
  auto count = std::make_shared<std::size_t>(0);
  // This lambda is a coroutine, and its captures live in the lambda object, not in the coroutine
  // frame. The callable must therefore outlive each sleep it hands out, and the journal must
  // outlive both.
  return [&journal, budget, count, on_sleep](std::chrono::seconds d) -> boost::asio::awaitable<void> {
    journal.add("sleep " + std::to_string(d.count()));
    if (on_sleep) on_sleep();
    // The sleep beyond the budget is noted before it throws, so a stopped run shows budget + 1
    // sleeps: with 3, one of 30 and three of 21600.
    if (++*count > budget) throw Stop{};
    co_return;
  };
}

class UpdateTask : public ::testing::Test {
 protected:
  UpdateTask()
      : supervisor([this](const test::RecordedRequest& r) {
          journal.add(r.method + " " + r.target);
          // Without scripted answers the Supervisor reports no tasks, so a downloaded update is
          // installed at once, with no 60 second wait.
          if (task_answers.empty()) return Reply::json(200, R"({"tasks":[]})");
          Reply next = task_answers.front();
          task_answers.pop_front();
          return next;
        }) {
    home.announce(supervisor.url());
    service = std::make_shared<ScriptedService>(journal);
    state = std::make_shared<UpdateState>();
    // The address is only a label for the journal: the scripted service makes no request to it.
    state->endpoint_urls = {boost::urls::url("https://u.example/stable/manifest.json")};
    state->home = home.path();
    state->supervisor = std::make_shared<Supervisor>(home.path(), std::nullopt);
    state->service = service;
    state->executor = runtime.executor();
    // A plain pointer into the fixture's runtime, so the state must not be used after the runtime
    // is gone.
    state->blocking = &runtime.blocking_pool();
  }

  // Runs the task to its end (or to the clock's budget); true when it ended by itself.
  bool run(UpdateSleep sleep) {
    // use_future carries an exception that leaves the task over to this thread, where get() throws
    // it again. Anything other than Stop passes through run() and fails the test.
    auto done = boost::asio::co_spawn(runtime.executor(), updater_task(state, std::move(sleep)),
                                      boost::asio::use_future);
    try {
      done.get();
      return true;
    } catch (const Stop&) {
      return false;
    }
  }

  // The journal and the answers are declared before the supervisor because its handler uses both:
  // they are built before it and destroyed after it.
  Journal journal;
  std::deque<Reply> task_answers;
  FixtureSupervisor supervisor;
  FixtureHome home;
  Runtime runtime{2, 2};
  std::shared_ptr<ScriptedService> service;
  std::shared_ptr<UpdateState> state;
};

TEST_F(UpdateTask, ChecksAfter30sThenEvery6hAndInstallsAtTheFirstQuietMoment) {
  // The expected log below is built from debug_on, so a mismatch with the real switch ends the
  // test here instead of showing up as a confusing text difference.
  ASSERT_EQ(debug_enabled(), debug_on);
  service->checks = {std::optional<UpdateDescription>(), std::optional<UpdateDescription>(update_020())};
  // One unfinished task beside a done one gives Busy(1), the 500 gives Unknown, and a list with
  // only done tasks counts as idle. The first two each cost a 60 second wait, without a second
  // check or download.
  task_answers = {Reply::json(200, R"({"tasks":[{"state":"in_progress"},{"state":"done"}]})"),
                  Reply::json(500, "{}"), Reply::json(200, R"({"tasks":[{"state":"done"}]})")};
  testing_support::StderrCapture log;
  // The task sleeps four times here (30, 21600, 60, 60), well inside the budget of 10, so true
  // means it ended by itself after the install.
  EXPECT_TRUE(run(test_clock(journal, 10)));
  EXPECT_EQ(journal.all(), (std::vector<std::string>{
                               "sleep 30", "check https://u.example/stable/manifest.json", "sleep 21600",
                               "check https://u.example/stable/manifest.json", "download 0.2.0",
                               "GET /api/v1/tasks", "sleep 60", "GET /api/v1/tasks", "sleep 60",
                               "GET /api/v1/tasks", "install 0.2.0 package bytes"}));
  EXPECT_EQ(log.finish(),
            debug_line("updates: up to date") +
            "[pelkrow-desktop] updates: 0.2.0 is available (this is 0.1.1); downloading\n" +
            debug_line("updates: waiting (Busy(1))") + debug_line("updates: waiting (Unknown)") +
            "[pelkrow-desktop] updates: installing 0.2.0 now (no task running)\n"
            "[pelkrow-desktop] updates: Pelkrow 0.2.0 is installed and starts next time the app opens\n");
  EXPECT_FALSE(state->has_pending());
}

TEST_F(UpdateTask, FailedChecksAndDownloadsWaitSixHoursAndKeepNothing) {
  // The third check runs past this script and finds no update, which gives the closing "up to
  // date" line.
  service->checks = {std::string("the server answered 503"), std::optional<UpdateDescription>(update_020())};
  service->downloaded = std::string("the package's signature does not verify: the signature does not match");
  testing_support::StderrCapture log;
  // Neither failure ends the task, so only the clock stops it, at the fourth sleep.
  EXPECT_FALSE(run(test_clock(journal, 3)));
  EXPECT_EQ(journal.all(), (std::vector<std::string>{
                               "sleep 30", "check https://u.example/stable/manifest.json", "sleep 21600",
                               "check https://u.example/stable/manifest.json", "download 0.2.0", "sleep 21600",
                               "check https://u.example/stable/manifest.json", "sleep 21600"}));
  EXPECT_EQ(log.finish(),
            "[pelkrow-desktop] updates: check failed: the server answered 503\n"
            "[pelkrow-desktop] updates: 0.2.0 is available (this is 0.1.1); downloading\n"
            "[pelkrow-desktop] updates: download failed: the package's signature does not verify: the "
            "signature does not match\n" +
                debug_line("updates: up to date"));
  EXPECT_FALSE(state->has_pending());
}

TEST_F(UpdateTask, AFailedInstallEndsTheTaskWithoutAnotherCheck) {
  service->checks = {std::optional<UpdateDescription>(update_020())};
  service->install_error = "the app folder /opt/pelkrow is not writable";
  testing_support::StderrCapture log;
  // True with no sleep after the install shows that the failure itself ended the task, not the
  // budget.
  EXPECT_TRUE(run(test_clock(journal, 10)));
  EXPECT_EQ(journal.all(), (std::vector<std::string>{"sleep 30", "check https://u.example/stable/manifest.json",
                                                     "download 0.2.0", "GET /api/v1/tasks",
                                                     "install 0.2.0 package bytes"}));
  const auto text = log.finish();
  EXPECT_NE(text.find("[pelkrow-desktop] updates: installing 0.2.0 now (no task running)\n"
                      "[pelkrow-desktop] updates: install failed: the app folder /opt/pelkrow is not writable\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("is installed"), std::string::npos);
}

TEST_F(UpdateTask, EndsWhenTheExitHandlingTookTheWaitingUpdate) {
  service->checks = {std::optional<UpdateDescription>(update_020())};
  // A task in the state "checks" counts as running, so the downloaded update stays pending through
  // a 60 second wait.
  task_answers = {Reply::json(200, R"({"tasks":[{"state":"checks"}]})")};
  bool taken = false;
  EXPECT_TRUE(run(test_clock(journal, 10, [&] {
    // Nothing is pending in the first 30 second sleep. In the wait after the busy answer the hook
    // takes the update, as the exit handling would, and the task then finds nothing left to
    // install.
    if (state->has_pending()) taken = state->take_pending().has_value();
  })));
  EXPECT_TRUE(taken);
  const auto events = journal.all();
  // Counting leaves open how often the Supervisor is asked; what matters is that the taken update
  // is not installed a second time and no new check starts.
  EXPECT_EQ(std::count(events.begin(), events.end(), "install 0.2.0 package bytes"), 0);
  EXPECT_EQ(std::count(events.begin(), events.end(), "check https://u.example/stable/manifest.json"), 1);
}

}  // namespace
}  // namespace pelkrow
