// A shell started where no session bus is reachable (an X session without a
// user bus): the bus GLib autolaunches for it, a real dbus-daemon under a
// private Xvfb, must show the environment and descriptor limit the shell was
// started with, not the settings the shell makes for itself.
#include "shell/common/child_start.hpp"
#include "shell/common/process_guards.hpp"
#include "shell/common/tests/launch_world.hpp"
#include "shell/platform/api/framework.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace pelkrow {
namespace {

namespace fs = std::filesystem;
using testing_support::file_text;

bool reaped_within(pid_t pid, std::chrono::seconds limit, int& status) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void stop(pid_t pid) {
  int status = 0;
  ::kill(pid, SIGTERM);
  if (!reaped_within(pid, std::chrono::seconds(10), status)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
}

TEST(SessionBus, AnAutolaunchedBusGetsTheWorldTheShellWasStartedWith) {
  const fs::path dir = fs::temp_directory_path() / ("pelkrow-bus-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "home");
  fs::create_directories(dir / "run");
  fs::permissions(dir / "run", fs::perms::owner_all);

  // A display of our own, which keeps its state when a client leaves (the bus
  // address the autolaunch leaves on it among others).
  int display_pipe[2];
  ASSERT_EQ(::pipe2(display_pipe, O_CLOEXEC), 0);
  const auto xvfb = start_program({"Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-noreset"},
                                   {"PATH=/usr/bin:/bin"}, {}, -1, display_pipe[1], -1});
  ::close(display_pipe[1]);
  ASSERT_GT(xvfb.pid, 0) << xvfb.error;
  std::string display;
  char c;
  while (::read(display_pipe[0], &c, 1) == 1 && c != '\n') display += c;
  ::close(display_pipe[0]);
  ASSERT_FALSE(display.empty());

  // The shell's start, in a process of its own: the world it is started in,
  // then what main and the framework do.
  const pid_t shell = ::fork();
  if (shell == 0) {
    ::clearenv();
    ::setenv("PATH", "/usr/bin:/bin", 1);
    ::setenv("HOME", (dir / "home").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    ::setenv("DISPLAY", (":" + display).c_str(), 1);
    ::setenv("PELKROW_TEST_LAUNCH", "1", 1);
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 900);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    remember_launch_state();
    guard_standard_streams();
    AppDefinition definition;
    definition.identifier = "pelkrow-test";
    definition.name = "Pelkrow test";
    auto built = build_desktop_app(std::move(definition));
    raise_descriptor_limit();
    ::_exit(built.app || !built.error.empty() ? 0 : 1);
  }
  ASSERT_GT(shell, 0);
  int status = 0;
  const bool ended = reaped_within(shell, std::chrono::seconds(60), status);
  if (!ended) stop(shell);

  // dbus-launch notes the bus it started per machine and display.
  pid_t bus = -1;
  if (fs::exists(dir / "home" / ".dbus" / "session-bus"))
    for (const auto& entry : fs::directory_iterator(dir / "home" / ".dbus" / "session-bus")) {
      const std::string text = file_text(entry.path().string());
      const auto at = text.find("DBUS_SESSION_BUS_PID=");
      if (at != std::string::npos) bus = std::stoi(text.substr(at + 21));
    }
  testing_support::ProcessWorld bus_world;
  if (bus > 0) bus_world = testing_support::world_of("/proc/" + std::to_string(bus));
  // The bus and dbus-launch's watcher were started for this test: they are
  // the processes with this test's home folder.
  const std::string our_home = "HOME=" + (dir / "home").string();
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto env = testing_support::sorted_entries(file_text(entry.path() / "environ"), '\0');
    if (std::find(env.begin(), env.end(), our_home) != env.end()) ::kill(std::stoi(name), SIGTERM);
  }
  stop(xvfb.pid);
  fs::remove_all(dir);

  ASSERT_TRUE(ended);
  ASSERT_GT(bus, 0) << "no bus was autolaunched";
  EXPECT_EQ(bus_world.open_files_soft, "900");
  const auto& env = bus_world.environment;
  EXPECT_NE(std::find(env.begin(), env.end(), "PELKROW_TEST_LAUNCH=1"), env.end());
  for (const char* own : {"GDK_GL=", "WEBKIT_DISABLE_DMABUF_RENDERER=", "WEBKIT_WEB_RENDER_DEVICE_FILE=", "LD_PRELOAD="})
    EXPECT_EQ(std::find_if(env.begin(), env.end(), [&](const std::string& e) { return e.starts_with(own); }), env.end())
        << own;
}

}  // namespace
}  // namespace pelkrow
