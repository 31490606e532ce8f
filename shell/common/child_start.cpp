#include "shell/common/child_start.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pelkrow {

namespace {

struct LaunchState {
  bool noted = false;
  sigset_t mask;
  sigset_t ignored;
  rlimit descriptors{};
};
LaunchState launch;

// The program's file: as given when it holds a slash, else the first
// executable of that name on PATH (as execvp would, but found before the fork:
// the child may not allocate).
std::string resolve_program(const std::filesystem::path& program) {
  const std::string name = program.native();
  if (name.empty() || name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const auto colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  return {};
}

std::vector<char*> c_strings(std::vector<std::string>& items) {
  std::vector<char*> out;
  out.reserve(items.size() + 1);
  for (auto& s : items) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Between fork and exec: system calls only, no allocation, no locks.
[[noreturn]] void become_child(const ChildStart& start, const char* file, char* const* argv, char* const* envp,
                               int report_fd) {
  auto fail = [report_fd](int err) {
    while (::write(report_fd, &err, sizeof err) < 0 && errno == EINTR) {
    }
    ::_exit(127);
  };
  // Dispositions first, while every signal is still blocked: handlers of the
  // shell must not run here, and ignored signals stay ignored only where they
  // were at launch.
  struct sigaction action {};
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig == SIGKILL || sig == SIGSTOP) continue;
    action.sa_handler = launch.noted && sigismember(&launch.ignored, sig) == 1 ? SIG_IGN : SIG_DFL;
    ::sigaction(sig, &action, nullptr);  // refused for the C library's own signals, which is fine
  }
  // Lift the wanted descriptors above 2 first, so that one sitting on 0-2 is
  // not overwritten by another's placement.
  int wanted[3] = {start.stdin_fd, start.stdout_fd, start.stderr_fd};
  for (int k = 0; k < 3; ++k) {
    if (wanted[k] < 0) {
      wanted[k] = ::open("/dev/null", k == 0 ? O_RDONLY : O_WRONLY);
      if (wanted[k] < 0) fail(errno);
    }
    if (wanted[k] <= 2) {
      const int high = ::fcntl(wanted[k], F_DUPFD, 3);
      if (high < 0) fail(errno);
      wanted[k] = high;
    }
  }
  for (int k = 0; k < 3; ++k)
    if (::dup2(wanted[k], k) < 0) fail(errno);
  if (!start.working_dir.empty() && ::chdir(start.working_dir.c_str()) != 0) fail(errno);
  // Whatever the shell holds open (its listener, page connections, tunnels,
  // files) stays out of the child, close-on-exec or not; the report pipe
  // closes itself on exec.
  if (report_fd > 3) ::syscall(SYS_close_range, 3u, static_cast<unsigned>(report_fd - 1), 0u);
  ::syscall(SYS_close_range, static_cast<unsigned>(report_fd + 1), ~0u, 0u);
  sigset_t mask;
  if (launch.noted) mask = launch.mask;
  else sigemptyset(&mask);
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  // The launch limit last: the shell's own is raised and it may hold more
  // descriptors than the launch limit allows, while every step above needs a
  // free number. The report pipe alone may still sit above it, until exec.
  if (launch.noted) ::setrlimit(RLIMIT_NOFILE, &launch.descriptors);
  ::execve(file, argv, envp);
  fail(errno);
  ::_exit(127);
}

}  // namespace

void remember_launch_state() {
  pthread_sigmask(SIG_SETMASK, nullptr, &launch.mask);
  sigemptyset(&launch.ignored);
  for (int sig = 1; sig < NSIG; ++sig) {
    struct sigaction action {};
    if (::sigaction(sig, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) sigaddset(&launch.ignored, sig);
  }
  launch.noted = ::getrlimit(RLIMIT_NOFILE, &launch.descriptors) == 0;
}

unsigned long launch_descriptor_limit() {
  rlimit now{};
  if (!launch.noted) ::getrlimit(RLIMIT_NOFILE, &now);
  return static_cast<unsigned long>(launch.noted ? launch.descriptors.rlim_cur : now.rlim_cur);
}

Started start_program(const ChildStart& start) {
  const std::string file = resolve_program(start.program);
  if (file.empty()) return {-1, ENOENT};
  std::vector<std::string> argv_items{start.program.native()};
  argv_items.insert(argv_items.end(), start.args.begin(), start.args.end());
  std::vector<std::string> env_items = start.environment;
  const auto argv = c_strings(argv_items);
  const auto envp = c_strings(env_items);

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return {-1, errno};
  if (report[1] <= 2) {  // kept clear of the descriptors the child's streams go on
    const int high = ::fcntl(report[1], F_DUPFD_CLOEXEC, 3);
    ::close(report[1]);
    if (high < 0) {
      ::close(report[0]);
      return {-1, EMFILE};
    }
    report[1] = high;
  }
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  const pid_t pid = ::fork();
  if (pid == 0) become_child(start, file.c_str(), argv.data(), envp.data(), report[1]);
  const int fork_error = errno;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  ::close(report[1]);
  if (pid < 0) {
    ::close(report[0]);
    return {-1, fork_error};
  }
  // The pipe closes on a successful exec; a number on it is the child's failure.
  int child_error = 0;
  ssize_t n;
  while ((n = ::read(report[0], &child_error, sizeof child_error)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (n == static_cast<ssize_t>(sizeof child_error)) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return {-1, child_error};
  }
  return {pid, 0};
}

}  // namespace pelkrow
