#include "shell/common/own_environment.hpp"
#include "shell/common/tests/launch_world.hpp"
#include "shell/supervisor/child_process.hpp"
#include "shell/supervisor/discovery.hpp"
#include "shell/supervisor/endpoint.hpp"
#include "shell/supervisor/supervisor.hpp"
#include "shell/supervisor/tests/test_support.hpp"

#include <gtest/gtest.h>
#include <algorithm>

#include <chrono>
#include <future>
#include <set>
#include <sstream>
#include <sys/socket.h>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pelkrow {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDir;
using test::wait_until;
using test::read_text;
using test::write_file;

// The three paths come from macros the build has to define. kStandIn serves as the root of a
// checkout, and kFixtures holds one checkout folder for each kind of misbehaving child.
const fs::path kStandIn = PELKROW_STANDIN_DIR;
const fs::path kNode = PELKROW_STANDIN_NODE;
const fs::path kFixtures = PELKROW_SUPERVISOR_FIXTURES;

class SupervisorLifecycle : public testing::Test {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so a missing node shows up as this
  // one message and not as a string of start failures.
  void SetUp() override {
    ASSERT_TRUE(fs::is_regular_file(kNode)) << kNode << " is missing: run scripts/setup.sh (npm ci in testing/supervisor-standin)";
  }
  // Destroyed after the locals of the test body, so a Supervisor made in a test is gone before its
  // home folder is removed.
  TempDir home_;
  ScopedEnv node_{"PELKROW_NODE", kNode.c_str()};
};

// A stand-in for node that only answers --version with `version`.
fs::path fake_node(const fs::path& dir, const std::string& version) {
  // The file is called "node" so that a search through PATH can find it, as well as PELKROW_NODE
  // naming it outright.
  const fs::path p = dir / "node";
  write_file(p, "#!/bin/sh\necho " + version + "\n");
  // write_file creates the file without execute permission, and without that the script could not
  // be run as a program.
  fs::permissions(p, fs::perms::owner_all);
  return p;
}

// Takes one Supervisor through its life in order: start, running, a second start, stop, a second
// stop. The steps build on each other, so they cannot be reordered.
TEST_F(SupervisorLifecycle, StartsTheStandInAndStopsItAtEndOfInput) {
  Supervisor sv(home_.path(), CheckoutSource{kStandIn});
  // Written before start(), so that the check for "left over" further down can tell an emptied log
  // from one that was appended to.
  write_file(sv.log_file(), "left over from an earlier run\n");

  testing::internal::CaptureStderr();
  const SupervisorStatus started = sv.start();
  const std::string start_log = testing::internal::GetCapturedStderr();
  EXPECT_NE(start_log.find("[pelkrow-desktop] started the Supervisor (pid "), std::string::npos) << start_log;
  EXPECT_NE(start_log.find(") for " + home_.path().string() + "\n"), std::string::npos) << start_log;
  EXPECT_EQ(started.state, SupervisorState::Starting);
  // Still false although this object has just launched the child; it turns true together with
  // Running below.
  EXPECT_FALSE(started.owned_by_app);
  EXPECT_EQ(started.log_file, sv.log_file().string());
  EXPECT_EQ(started.error, std::nullopt);

  SupervisorStatus now;
  // The predicate assigns to `now`, so the checks below look at the very status that ended the
  // wait.
  ASSERT_TRUE(wait_until([&] { return (now = sv.status()).state == SupervisorState::Running; }, 20))
      << to_json(now) << "\n" << test::read_text(sv.log_file());
  EXPECT_TRUE(now.owned_by_app);
  EXPECT_TRUE(now.can_start);
  EXPECT_EQ(now.home, home_.path().string());
  EXPECT_EQ(now.log_file, sv.log_file().string());
  const auto endpoint = read_discovery(home_.path());
  ASSERT_TRUE(endpoint);
  EXPECT_EQ(endpoint->token.size(), 64u);
  // Masking with perms::all drops the set-id and sticky bits; what is left must be exactly 0600.
  EXPECT_EQ(fs::status(home_.path() / "token").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // The stand-in announces itself in the discovery file a moment before it logs.
  std::string log;
  EXPECT_TRUE(wait_until([&] {
    log = test::read_text(sv.log_file());
    return log.find("listening on " + endpoint->url) != std::string::npos;
  }, 10)) << log;
  EXPECT_EQ(log.find("left over"), std::string::npos) << "the log is emptied at each start";

  testing::internal::CaptureStderr();
  EXPECT_EQ(sv.start().state, SupervisorState::Running);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a running Supervisor is not started again";

  testing::internal::CaptureStderr();
  const auto before = std::chrono::steady_clock::now();
  sv.stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(15));
  // The exact match also rules out the "killing it" line, so the child ended by itself when its
  // input was closed.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[pelkrow-desktop] stopping the Supervisor this app started\n");
  EXPECT_FALSE(fs::exists(home_.path() / "supervisor.json")) << "the stand-in removes its files on the way out";

  const SupervisorStatus after = sv.status();
  EXPECT_EQ(after.state, SupervisorState::Stopped);
  EXPECT_EQ(after.log_file, std::nullopt);
  EXPECT_EQ(after.error, std::nullopt);

  testing::internal::CaptureStderr();
  sv.stop();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a second stop finds no child";
}

// The fixture child writes one line to standard error and exits with code 1. The test polls
// because the exit may come after start() has returned.
TEST_F(SupervisorLifecycle, ChildThatExitsAtOnceIsReportedFailed) {
  Supervisor sv(home_.path(), CheckoutSource{kFixtures / "exits-at-once"});
  testing::internal::CaptureStderr();
  sv.start();
  testing::internal::GetCapturedStderr();
  SupervisorStatus now;
  ASSERT_TRUE(wait_until([&] { return (now = sv.status()).state == SupervisorState::Failed; }, 20)) << to_json(now);
  EXPECT_EQ(now.error, "The Supervisor exited (exit code: 1). See " + sv.log_file().string());
  // Once the start has failed, the path of the log is found in the error text and no longer in
  // log_file.
  EXPECT_EQ(now.log_file, std::nullopt);
  EXPECT_FALSE(now.owned_by_app);
  EXPECT_TRUE(now.can_start);
  EXPECT_EQ(test::read_text(sv.log_file()), "fixture: giving up at once\n") << "standard error goes to the log";
  EXPECT_EQ(sv.status().state, SupervisorState::Failed) << "the error stays until the next attempt";
}

// Needs at least 15 seconds to run, because stop() has to wait out its whole limit before it kills
// the child.
TEST_F(SupervisorLifecycle, ChildThatIgnoresEndOfInputIsKilledAfter15Seconds) {
  Supervisor sv(home_.path(), CheckoutSource{kFixtures / "ignores-end-of-input"});
  testing::internal::CaptureStderr();
  sv.start();
  testing::internal::GetCapturedStderr();
  // Waits for the child's own line, not for a state: if the input were closed before the child was
  // up, it might not get to log the "end of input" line checked below.
  ASSERT_TRUE(wait_until([&] { return test::read_text(sv.log_file()).find("fixture: up") != std::string::npos; }, 20));

  testing::internal::CaptureStderr();
  const auto before = std::chrono::steady_clock::now();
  sv.stop();
  const auto took = std::chrono::steady_clock::now() - before;
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[pelkrow-desktop] stopping the Supervisor this app started\n"
            "[pelkrow-desktop] the Supervisor did not stop in time; killing it\n");
  // The lower bound shows that the child got its full time to leave, the upper one that the kill
  // followed soon after.
  EXPECT_GE(took, std::chrono::seconds(15));
  EXPECT_LT(took, std::chrono::seconds(20));
  EXPECT_NE(test::read_text(sv.log_file()).find("end of input, staying up"), std::string::npos)
      << "the child saw its input end before it was killed";
  // A child killed by stop() counts as Stopped, not as Failed.
  EXPECT_EQ(sv.status().state, SupervisorState::Stopped);
}

// In each row start() itself must return Failed with the exact text, without any polling. The part
// after the loop moves on to a failure that comes after node has been accepted.
TEST_F(SupervisorLifecycle, StartFailuresBecomeTheError) {
  TempDir tools;
  // One minor version below the limit of 22.12, so that a comparison of the major number alone
  // would let it through.
  const fs::path old_node = fake_node(tools.path(), "v22.11.0");
  const fs::path checkout = kFixtures / "exits-at-once";
  struct Case {
    const char* name;
    std::optional<std::string> node_env;  // PELKROW_NODE; nullopt: unset
    std::optional<std::string> path_env;  // PATH; nullopt: unset
    std::string want;
  };
  // In the third row a missing folder and an empty entry come before the tools folder, and the
  // search has to get past both to reach the old node. In the last two rows the error names the
  // PELKROW_NODE path although PATH is set too: a bad value there is reported, not replaced by a
  // search.
  const Case cases[] = {
      {"no node anywhere", std::nullopt, "/nonexistent:" + home_.path().string(),
       "Node.js was not found. Install Node 22.12 or newer, or set PELKROW_NODE."},
      {"no PATH at all", std::nullopt, std::nullopt,
       "Node.js was not found. Install Node 22.12 or newer, or set PELKROW_NODE."},
      {"node found on PATH is too old", std::nullopt, "/nonexistent::" + tools.path().string(),
       old_node.string() + " is Node v22.11.0; the Supervisor needs 22.12 or newer."},
      {"PELKROW_NODE too old", old_node.string(), "/usr/bin",
       old_node.string() + " is Node v22.11.0; the Supervisor needs 22.12 or newer."},
      {"PELKROW_NODE missing", "/nonexistent/node", "/usr/bin",
       "Cannot run /nonexistent/node: No such file or directory"},
  };
  for (const auto& c : cases) {
    // Both settings last for one turn of the loop, so no row sees the values of the row before.
    ScopedEnv node("PELKROW_NODE", c.node_env ? c.node_env->c_str() : nullptr);
    ScopedEnv path("PATH", c.path_env ? c.path_env->c_str() : nullptr);
    Supervisor sv(home_.path(), CheckoutSource{checkout});
    const SupervisorStatus s = sv.start();
    EXPECT_EQ(s.state, SupervisorState::Failed) << c.name;
    EXPECT_EQ(s.error, c.want) << c.name;
    EXPECT_EQ(s.log_file, std::nullopt) << c.name;
  }

  // The log folder cannot be made: "logs" is a file.
  write_file(home_.path() / "logs", "");
  // PELKROW_NODE is back at the fixture's value here, so the check of node passes and start() gets
  // as far as the log folder.
  Supervisor sv(home_.path(), CheckoutSource{checkout});
  SupervisorStatus s = sv.start();
  EXPECT_EQ(s.state, SupervisorState::Failed);
  ASSERT_TRUE(s.error);
  // rfind with position 0 matches at the start of the text or nowhere. The system's reason after
  // the colon is left open.
  EXPECT_EQ(s.error->rfind("Cannot create " + (home_.path() / "logs").string() + ": ", 0), 0u) << *s.error;

  // Every attempt starts afresh: with the obstacle gone the next start gets further.
  fs::remove(home_.path() / "logs");
  testing::internal::CaptureStderr();
  s = sv.start();
  // A missing error becomes the empty string, where rfind gives npos, so both no error and a
  // different error pass. Which of them it is depends on how fast the fixture child exits.
  EXPECT_NE(s.error.value_or("").rfind("Cannot create", 0), 0u);
  sv.stop();
  testing::internal::GetCapturedStderr();
}

// Without a source, start() acts like status(): it returns Stopped with the explanation in
// `error`, and can_start tells that a further attempt is pointless.
TEST_F(SupervisorLifecycle, WithoutASourceNothingIsStarted) {
  Supervisor sv(home_.path(), std::nullopt);
  const std::string not_found =
      "The app could not find the Supervisor it ships with (or a Pelkrow checkout). Reinstall Pelkrow, set "
      "PELKROW_REPO_ROOT, or run `pelkrow serve` with PELKROW_HOME=" +
      home_.path().string();
  // A braced list is evaluated from left to right, so status() is asked before start(), and both
  // must give the same answer.
  for (const SupervisorStatus& s : {sv.status(), sv.start()}) {
    EXPECT_EQ(s.state, SupervisorState::Stopped);
    EXPECT_FALSE(s.can_start);
    EXPECT_EQ(s.error, not_found);
  }
  // With no log file present, start() must have returned before it opened one.
  EXPECT_FALSE(fs::exists(sv.log_file()));
}

TEST_F(SupervisorLifecycle, SupervisorStartedByHandIsReportedButNeverStopped) {
  // `pelkrow serve` started outside the shell, without the end-of-input rule.
  SpawnRequest by_hand;
  by_hand.program = kNode;
  by_hand.args = {(kStandIn / "apps/cli/bin/pelkrow.js").string(), "serve"};
  by_hand.working_dir = kStandIn;
  by_hand.environment = environment_with({{"PELKROW_HOME", home_.path().string()}, {"PELKROW_STOP_ON_STDIN_EOF", "0"}});
  const int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  // One descriptor serves as both standard output and standard error. This process closes its own
  // copy right afterwards, as the child no longer depends on it.
  auto spawned = spawn_child({by_hand.program, by_hand.args, by_hand.working_dir, by_hand.environment, devnull, devnull});
  ::close(devnull);
  ASSERT_TRUE(std::holds_alternative<ChildProcess>(spawned)) << std::get<std::string>(spawned);
  auto& other = std::get<ChildProcess>(spawned);
  // The discovery file has to be there before start() is called; otherwise start() would find no
  // Supervisor and launch a second one.
  ASSERT_TRUE(wait_until([&] { return read_discovery(home_.path()).has_value(); }, 20));

  Supervisor sv(home_.path(), CheckoutSource{kStandIn});
  testing::internal::CaptureStderr();
  const SupervisorStatus started = sv.start();
  sv.stop();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "neither started nor stopped";
  EXPECT_EQ(started.state, SupervisorState::Running);
  EXPECT_FALSE(started.owned_by_app);
  EXPECT_EQ(started.log_file, std::nullopt);
  EXPECT_TRUE(std::holds_alternative<StillRunning>(other.poll()));
  EXPECT_EQ(sv.status().state, SupervisorState::Running);

  ::kill(other.pid(), SIGTERM);
  ASSERT_TRUE(wait_until([&] { return std::holds_alternative<Exited>(other.poll()); }, 10));
  // With the process gone the state is Stopped and not Failed, since this object never had a child
  // of its own that could fail.
  EXPECT_EQ(sv.status().state, SupervisorState::Stopped);
}

// The version check and the Supervisor itself, each a real child reading its
// own /proc files: the world the shell was started with, plus the Supervisor's
// named variables.
TEST_F(SupervisorLifecycle, BothChildrenGetTheWorldTheShellWasStartedWith) {
  const fs::path saved = home_.path() / "bin";
  fs::create_directories(saved);
  const fs::path node = saved / "node";
  // The copied program takes the place of node and leaves its records in the folder it lies in, so
  // it goes into this test's home, where they are removed with it.
  fs::copy_file(PELKROW_SAVE_WORLD, node);
  fs::permissions(node, fs::perms::owner_all);
  // This variable hides the function fake_node for the rest of the test.
  ScopedEnv fake_node("PELKROW_NODE", node.c_str());
  testing_support::ShellWorld world;
  Supervisor sv(home_.path(), CheckoutSource{kStandIn});
  testing::internal::CaptureStderr();
  const SupervisorStatus started = sv.start();
  // A failed ASSERT leaves the test at once. The results are therefore kept and checked after
  // stop() and after the capture is closed; otherwise standard error would stay captured for the
  // tests that follow.
  const bool served = wait_until([&] { return fs::exists(saved / "serve.done"); }, 20);
  sv.stop();
  testing::internal::GetCapturedStderr();
  ASSERT_FALSE(started.error) << *started.error;
  ASSERT_TRUE(served) << read_text(sv.log_file());

  const auto saved_as = [&](const std::string& name) { return testing_support::saved_world(saved.string(), name); };
  // The Supervisor's own variables, named by its launch, are left out of the comparison.
  const auto without_named = [](std::vector<std::string> env) {
    std::erase_if(env, [](const std::string& e) {
      return e.starts_with("PELKROW_STOP_ON_STDIN_EOF=") || e.starts_with("PELKROW_HOME=") || e.starts_with("PATH=");
    });
    return env;
  };
  auto expected = world.launch;
  // The version check gets the launch world with nothing added, so it is compared before the named
  // variables are taken out of `expected`.
  EXPECT_EQ(saved_as("version"), expected);
  auto serve = saved_as("serve");
  // Checked by itself here, because the next step removes this entry from the list.
  EXPECT_NE(std::find(serve.environment.begin(), serve.environment.end(), "PELKROW_STOP_ON_STDIN_EOF=1"),
            serve.environment.end());
  serve.environment = without_named(serve.environment);
  expected.environment = without_named(expected.environment);
  EXPECT_EQ(serve, expected);
}

// Starts asked for together, or while the first Supervisor is still starting
// (running, not yet discoverable), start one child only.
TEST_F(SupervisorLifecycle, AStartWhileAnotherIsStartingDoesNothing) {
  fs::create_directories(home_.path() / "bin");
  const fs::path node = home_.path() / "bin" / "node";
  fs::copy_file(PELKROW_SAVE_WORLD, node);  // answers --version, then serves until its input ends
  ScopedEnv fake_node("PELKROW_NODE", node.c_str());
  Supervisor sv(home_.path(), CheckoutSource{kStandIn});
  // The capture redirects the descriptor for the whole process, so it sees the line no matter
  // which of the two threads does the launch.
  testing::internal::CaptureStderr();
  // Two threads call start() on the same object, and the one that comes second must return
  // Starting without launching anything. get() waits for the worker, so both calls are over before
  // the third one is made.
  auto together = std::async(std::launch::async, [&] { return sv.start(); });
  const SupervisorStatus first = sv.start();
  const SupervisorStatus other = together.get();
  const SupervisorStatus again = sv.start();
  sv.stop();
  const std::string log = testing::internal::GetCapturedStderr();
  for (const auto& status : {first, other, again}) EXPECT_EQ(status.state, SupervisorState::Starting);
  std::size_t starts = 0;
  // Searching on from `at + 1` steps past the match just counted; from `at` the same match would
  // be found without end.
  for (auto at = log.find("started the Supervisor (pid "); at != std::string::npos;
       at = log.find("started the Supervisor (pid ", at + 1))
    ++starts;
  EXPECT_EQ(starts, 1u) << log;
}

// Takes the statuses from real children through waitpid, as the layout of the status word is the
// system's affair.
TEST(SupervisorChildProcess, ExitStatusText) {
  const pid_t exits = ::fork();
  // _exit skips the exit handlers and the flushing of buffers copied from the parent, which could
  // print test output a second time.
  if (exits == 0) ::_exit(3);
  const pid_t killed = ::fork();
  // SIGKILL ends the child inside raise(). The _exit after it makes sure that a forked copy can in
  // no case run on into the rest of the tests.
  if (killed == 0) {
    ::raise(SIGKILL);
    ::_exit(0);
  }
  int a = 0, b = 0;
  ::waitpid(exits, &a, 0);
  ::waitpid(killed, &b, 0);
  EXPECT_EQ(exit_status_text(a), "exit code: 3");
  EXPECT_EQ(exit_status_text(b), "signal: 9");
}

// The descriptors `ls -l /proc/self/fd` lists, less the one ls reads the
// folder through.
std::set<int> listed_descriptors(const std::string& listing) {
  std::set<int> fds;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    const auto arrow = line.find(" -> ");
    // A line without an arrow, such as the "total" line, names no descriptor. The descriptor ls
    // reads the folder through points below /proc; `arrow + 4` skips the four characters of " -> "
    // to reach the target.
    if (arrow == std::string::npos || line.compare(arrow + 4, 6, "/proc/") == 0) continue;
    // In "... 10:00 12 -> /dev/null" the last blank before the arrow stands in front of 12, so the
    // text between the two is "12".
    const auto name = line.rfind(' ', arrow - 1);
    fds.insert(std::stoi(line.substr(name + 1, arrow - name - 1)));
  }
  return fds;
}

TEST(SupervisorChildProcess, ChildrenInheritOnlyTheirStandardStreams) {
  // A file and a socket the shell holds without close-on-exec, as a library might.
  const int file = ::open("/dev/null", O_RDONLY);
  const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  // Numbers 0 to 2 are in the expected set anyway, so a leak could not be seen if these two had
  // landed there.
  ASSERT_GE(file, 3);
  ASSERT_GE(sock, 3);

  // The same rule is checked for both ways of launching a child: run_and_capture here and
  // spawn_child below.
  auto captured = run_and_capture("/bin/ls", {"-l", "/proc/self/fd"}, std::chrono::seconds(10));
  ASSERT_TRUE(std::holds_alternative<CapturedOutput>(captured)) << std::get<std::string>(captured);
  EXPECT_EQ(listed_descriptors(std::get<CapturedOutput>(captured).text), (std::set<int>{0, 1, 2}))
      << std::get<CapturedOutput>(captured).text;

  TempDir dir;
  const fs::path out_path = dir.path() / "fds";
  const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  auto spawned = spawn_child({"/bin/ls", {"-l", "/proc/self/fd"}, dir.path(), environment_with({}), out, out});
  ::close(out);
  ASSERT_TRUE(std::holds_alternative<ChildProcess>(spawned)) << std::get<std::string>(spawned);
  auto& child = std::get<ChildProcess>(spawned);
  // The listing is read after the child has exited, so it cannot be half written.
  ASSERT_TRUE(wait_until([&] { return std::holds_alternative<Exited>(child.poll()); }, 10));
  EXPECT_EQ(listed_descriptors(read_text(out_path)), (std::set<int>{0, 1, 2})) << read_text(out_path);
  ::close(file);
  ::close(sock);
}

TEST(SupervisorChildProcess, AProgramThatHangsIsStoppedAtItsTimeLimit) {
  const auto began = std::chrono::steady_clock::now();
  auto captured = run_and_capture("/bin/sleep", {"30"}, std::chrono::milliseconds(300));
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
  ASSERT_TRUE(std::holds_alternative<std::string>(captured));
  // The limit was 300 ms, yet the text says 1 s: it gives whole seconds, and a fraction is not
  // shown as 0.
  EXPECT_EQ(std::get<std::string>(captured), "no answer within 1 s; it was stopped");
}

TEST(SupervisorChildProcess, AProgramThatClosesItsOutputAndKeepsRunningIsStoppedAtItsTimeLimit) {
  TempDir dir;
  const fs::path pid_file = dir.path() / "pid";
  // `exec` keeps the pid that `$$` wrote to the file, so the file names the process that becomes
  // sleep. With its output closed the reader sees the end at once, which must not be taken for the
  // end of the program.
  auto captured = run_and_capture(
      "/bin/sh", {"-c", "echo $$ > " + pid_file.string() + "; exec >&- 2>&- sleep 30"}, std::chrono::milliseconds(300));
  ASSERT_TRUE(std::holds_alternative<std::string>(captured));
  EXPECT_EQ(std::get<std::string>(captured), "no answer within 1 s; it was stopped");
  // Killed and reaped: the pid names no process of ours any more.
  const pid_t pid = std::stoi(read_text(pid_file));
  int status = 0;
  // -1 with ECHILD means the pid is no child of this process. A result of 0 would mean it still
  // runs, and the pid itself that it had been left unreaped.
  EXPECT_EQ(::waitpid(pid, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(SupervisorChildProcess, ChildrenGetTheUsersEnvironmentWithoutTheShellsOwnSettings) {
  ::setenv("PELKROW_TEST_USER_SETTING", "kept", 1);
  // The way a variable is set decides here: one set with plain setenv reaches the children, one
  // set through set_own_environment is held back.
  ASSERT_TRUE(set_own_environment("PELKROW_TEST_SHELL_SETTING", "1"));
  const auto listed = [](const std::vector<std::string>& env, std::string_view entry) {
    return std::find(env.begin(), env.end(), entry) != env.end();
  };
  const auto env = environment_with({{"PELKROW_HOME", "/home"}});
  EXPECT_TRUE(listed(env, "PELKROW_TEST_USER_SETTING=kept"));
  EXPECT_TRUE(listed(env, "PELKROW_HOME=/home"));
  EXPECT_FALSE(listed(env, "PELKROW_TEST_SHELL_SETTING=1"));

  // Asks a real child what it received, so the route through run_and_capture is covered as well as
  // the list above.
  auto captured = run_and_capture("/usr/bin/env", {}, std::chrono::seconds(10));
  ASSERT_TRUE(std::holds_alternative<CapturedOutput>(captured)) << std::get<std::string>(captured);
  const std::string& text = std::get<CapturedOutput>(captured).text;
  EXPECT_NE(text.find("PELKROW_TEST_USER_SETTING=kept"), std::string::npos);
  // Searched by name without a value, so that the variable counts as leaked whatever it is set to.
  EXPECT_EQ(text.find("PELKROW_TEST_SHELL_SETTING"), std::string::npos);
  ::unsetenv("PELKROW_TEST_USER_SETTING");
}

TEST(SupervisorControl, SharesTheSupervisor) {
  TempDir home;
  auto sv = std::make_shared<Supervisor>(home.path(), std::nullopt);
  auto control = make_supervisor_control(sv);
  EXPECT_EQ(to_json(control->status()), to_json(sv->status()));
  // Comparing the start of the text fixes the spelling and order of the first fields. The value of
  // home is left out, as the temp folder differs from run to run.
  EXPECT_EQ(to_json(control->status()).rfind(R"({"state":"stopped","ownedByApp":false,"home":)", 0), 0u);
}

}  // namespace
}  // namespace pelkrow
