/*
 * Exercises the process-wide guards against the real kernel state, read back through /proc, fcntl,
 * sigaction and getrlimit. The stream test works in a child process because it closes descriptors
 * 0 and 2. The other two run in the test process itself, so the descriptor limit stays changed
 * afterwards.
 */
#include "shell/common/process_guards.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace pelkrow {
namespace {

std::string target_of(int fd) {
  char buf[256] = {};
  // readlink adds no terminator, so its count sets the length. A failure gives an empty string,
  // which matches no expected target.
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// Run in a child of its own: the standard streams are closed there first.
TEST(GuardStandardStreams, ClosedStreamsGetDevNullAndSigpipeIsIgnored) {
  EXPECT_EXIT(
      {
        ::close(0);
        ::close(2);
        guard_standard_streams();
        struct sigaction now {};
        ::sigaction(SIGPIPE, nullptr, &now);
        const bool ok = target_of(0) == "/dev/null" && target_of(2) == "/dev/null" &&
                        (::fcntl(2, F_GETFL) & O_ACCMODE) == O_WRONLY && now.sa_handler == SIG_IGN;
        // A write to a pipe nobody reads now fails instead of ending the process.
        int p[2];
        if (::pipe(p) != 0) std::_Exit(3);
        ::close(p[0]);
        const bool epipe = ::write(p[1], "x", 1) == -1 && errno == EPIPE;
        std::_Exit(ok && epipe ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(RaiseDescriptorLimit, SoftLimitBecomesTheHardLimit) {
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_max < 64) GTEST_SKIP() << "hard limit too low to lower the soft one";
  rlimit lowered = limit;
  // Only the soft limit drops, so an unprivileged process may raise it again up to the untouched
  // hard limit.
  lowered.rlim_cur = 32;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  EXPECT_EQ(raise_descriptor_limit(), static_cast<unsigned long>(limit.rlim_max));
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &lowered), 0);
  EXPECT_EQ(lowered.rlim_cur, limit.rlim_max);
}

TEST(SetCloseOnExec, MarksAnOpenDescriptorOnly) {
  // Opened without O_CLOEXEC so that the flag starts clear and the change can be seen.
  const int fd = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
  EXPECT_TRUE(set_close_on_exec(fd));
  EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
  ::close(fd);
  // The number no longer names an open descriptor, so the call has to report failure.
  EXPECT_FALSE(set_close_on_exec(fd));
}

}  // namespace
}  // namespace pelkrow
