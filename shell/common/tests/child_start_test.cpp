#include "shell/common/child_start.hpp"

#include "shell/common/tests/launch_world.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace pelkrow {
namespace {

using testing_support::file_text;
using testing_support::ShellWorld;
using testing_support::world_of;

void stop(pid_t pid) {
  ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

TEST(StartProgram, TheChildGetsTheWorldTheShellWasStartedWith) {
  ShellWorld world;
  ASSERT_NE(world.launch.open_files_soft, "");
  // A program found on PATH, as "node" and "xdg-open" are.
  const auto started = start_program({"sleep", {"30"}, environment_for_user_programs(), {}, -1, -1, -1});
  ASSERT_GT(started.pid, 0) << started.error;
  const auto child = world_of("/proc/" + std::to_string(started.pid));
  stop(started.pid);
  EXPECT_EQ(child.open_files_soft, world.launch.open_files_soft);
  EXPECT_EQ(child.sig_ign, world.launch.sig_ign);
  EXPECT_EQ(child.sig_blk, world.launch.sig_blk);
  EXPECT_EQ(child.environment, world.launch.environment);
  EXPECT_NE(std::find(child.environment.begin(), child.environment.end(), "PELKROW_TEST_EMPTY="),
            child.environment.end());
}

TEST(StartProgram, StreamsGoWhereAskedEvenWhenSwappedAndNothingElseIsInherited) {
  const auto dir = std::filesystem::temp_directory_path() / ("pelkrow-start-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const int out = ::open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err = ::open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int held = ::open("/dev/null", O_RDONLY);  // not close-on-exec, as a library might leave it
  // The child's 1 and 2 swapped onto the shell's own 2 and 1 first.
  const int saved1 = ::dup(1), saved2 = ::dup(2);
  ::dup2(out, 2);
  ::dup2(err, 1);
  const auto started = start_program(
      {"/bin/sh", {"-c", "ls /proc/self/fd; echo to-err >&2"}, {}, dir, -1, 2, 1});
  ::dup2(saved1, 1);
  ::dup2(saved2, 2);
  ::close(saved1);
  ::close(saved2);
  ASSERT_GT(started.pid, 0) << started.error;
  int status = 0;
  ASSERT_EQ(::waitpid(started.pid, &status, 0), started.pid);
  ::close(out);
  ::close(err);
  ::close(held);
  EXPECT_EQ(file_text((dir / "out").string()), "0\n1\n2\n3\n");  // 3: ls's own listing of the folder
  EXPECT_EQ(file_text((dir / "err").string()), "to-err\n");
  std::filesystem::remove_all(dir);
}

// The shell raises its own limit and may then hold more descriptors than the
// limit a child gets back (page connections under a crowd): the child must
// still place its streams and shed the rest before that limit applies.
TEST(StartProgram, StartsWhileTheShellHoldsMoreDescriptorsThanTheLaunchLimit) {
  ShellWorld world;  // launch limit 700 at most, the shell's own raised above it
  const auto launch_limit = static_cast<int>(launch_descriptor_limit());
  rlimit now{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &now), 0);
  if (now.rlim_cur < static_cast<rlim_t>(launch_limit) + 64)
    GTEST_SKIP() << "the hard descriptor limit leaves no room above the launch limit";
  // Every low number taken, as a busy shell's are: the lowest free one is past the launch limit.
  struct Held {
    std::vector<int> fds;
    ~Held() {
      for (int fd : fds) ::close(fd);
    }
  } held;
  for (int fd = 0; fd >= 0 && fd <= launch_limit + 16;) {
    fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) held.fds.push_back(fd);
  }
  ASSERT_GT(held.fds.back(), launch_limit);

  struct Case {
    const char* what;
    int out_fd;  // the child's standard output: /dev/null, or one of the highest descriptors
  };
  for (const Case& c : {Case{"streams on /dev/null", -1}, Case{"a stream from above the limit", held.fds.back()}}) {
    SCOPED_TRACE(c.what);
    const auto started = start_program({"sleep", {"30"}, {}, {}, -1, c.out_fd, -1});
    ASSERT_GT(started.pid, 0) << std::strerror(started.error);
    const auto child = world_of("/proc/" + std::to_string(started.pid));
    stop(started.pid);
    EXPECT_EQ(child.open_files_soft, world.launch.open_files_soft);
  }
}

TEST(StartProgram, FailuresGiveTheErrorAndLeaveNoChild) {
  struct Case {
    ChildStart start;
    int error;
  };
  const Case cases[] = {
      {{"pelkrow-no-such-program", {}, {}, {}, -1, -1, -1}, ENOENT},
      {{"/nonexistent/program", {}, {}, {}, -1, -1, -1}, ENOENT},
      {{"/bin/true", {}, {}, "/nonexistent/folder", -1, -1, -1}, ENOENT},
      {{"/dev/null", {}, {}, {}, -1, -1, -1}, EACCES},
  };
  for (const auto& c : cases) {
    const auto started = start_program(c.start);
    EXPECT_EQ(started.pid, -1) << c.start.program;
    EXPECT_EQ(started.error, c.error) << c.start.program;
  }
  int status = 0;
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);  // no child left, reaped or not
}

}  // namespace
}  // namespace pelkrow
