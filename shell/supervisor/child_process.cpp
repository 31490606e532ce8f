/*
 * Starts programs and collects their end in two ways. spawn_child returns a ChildProcess that its
 * owner polls or kills, while run_and_capture does the whole run under one deadline and returns
 * the output. Both go through start_program and turn a failed start into the system's error text.
 * A process id is sure to name the child only until waitpid has collected it, which is why
 * collection is tracked and signals are sent before it.
 */
#include "shell/supervisor/child_process.hpp"

#include "shell/common/child_start.hpp"
#include "shell/common/own_environment.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace pelkrow {

namespace {

// Takes the descriptor by reference and resets it to -1, so closing twice cannot hit a number that
// has since been reused.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

std::string system_error_text(int err) { return std::system_category().message(err); }

std::string exit_status_text(int status) {
  if (WIFSIGNALED(status)) return "signal: " + std::to_string(WTERMSIG(status));
  return "exit code: " + std::to_string(WEXITSTATUS(status));
}

// The source is left with -1 in both fields: its poll() answers QueryFailed, its kill_and_wait()
// returns at once and its destructor closes nothing.
ChildProcess::ChildProcess(ChildProcess&& o) noexcept
    : pid_(o.pid_), stdin_fd_(o.stdin_fd_), reaped_(o.reaped_) {
  o.pid_ = -1;
  o.stdin_fd_ = -1;
}

// The pipe held before is closed first; the process held before keeps running and is not reaped.
ChildProcess& ChildProcess::operator=(ChildProcess&& o) noexcept {
  if (this != &o) {
    close_fd(stdin_fd_);
    pid_ = o.pid_;
    stdin_fd_ = o.stdin_fd_;
    reaped_ = o.reaped_;
    o.pid_ = -1;
    o.stdin_fd_ = -1;
  }
  return *this;
}

ChildProcess::~ChildProcess() { close_fd(stdin_fd_); }

ChildPoll ChildProcess::poll() {
  if (pid_ <= 0) return QueryFailed{};
  int status = 0;
  const pid_t r = ::waitpid(pid_, &status, WNOHANG);
  if (r == 0) return StillRunning{};
  if (r == pid_) {
    // Once collected, the id may be given to another process; this flag keeps kill_and_wait() from
    // signalling it.
    reaped_ = true;
    close_fd(stdin_fd_);
    return Exited{exit_status_text(status)};
  }
  return QueryFailed{};
}

void ChildProcess::close_stdin() { close_fd(stdin_fd_); }

void ChildProcess::kill_and_wait() {
  if (pid_ <= 0 || reaped_) return;
  ::kill(pid_, SIGKILL);  // refused only when it is already gone, which is fine
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  close_fd(stdin_fd_);
}

std::variant<ChildProcess, std::string> spawn_child(const SpawnRequest& req) {
  int pipe_fds[2];
  // With O_CLOEXEC no started program keeps a copy of the write end, which would hold the child's
  // input open after close_stdin().
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return system_error_text(errno);
  int read_end = pipe_fds[0], write_end = pipe_fds[1];
  const auto started = start_program({req.program, req.args, req.environment, req.working_dir, read_end,
                                      req.stdout_fd, req.stderr_fd});
  // The parent must drop its copy of the read end, or writes after the child's exit would fill the
  // pipe instead of failing.
  close_fd(read_end);
  if (started.pid < 0) {
    close_fd(write_end);
    return system_error_text(started.error);
  }
  return ChildProcess(started.pid, write_end);
}

namespace {

// Reaps the child, waiting no later than the deadline; false when it is still
// running then.
bool reap_by(pid_t pid, int pid_fd, std::chrono::steady_clock::time_point deadline, int& status) {
  while (true) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    // An error other than EINTR also counts as finished, since there is nothing left to wait for.
    if (r == pid || (r < 0 && errno != EINTR)) return true;
    // Rounding up turns 0.4 ms into 1, so poll is not called with 0 in a busy loop just before the
    // deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // A pidfd becomes readable when the process ends; without one, the wait falls back to steps of
    // at most 20 ms.
    if (pid_fd >= 0) {
      pollfd exited{pid_fd, POLLIN, 0};
      ::poll(&exited, 1, static_cast<int>(left.count()));
    } else {
      ::poll(nullptr, 0, static_cast<int>(std::min<long long>(left.count(), 20)));
    }
  }
}

}  // namespace

std::variant<CapturedOutput, std::string> run_and_capture(const std::filesystem::path& program,
                                                          const std::vector<std::string>& args,
                                                          std::chrono::milliseconds time_limit) {
  const auto deadline = std::chrono::steady_clock::now() + time_limit;
  int out_pipe[2], err_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) return system_error_text(errno);
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
    // Saved first, because close() may change errno.
    const int err = errno;
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    return system_error_text(err);
  }
  // The user's environment: the settings the shell gives its own toolkit and
  // web engine are not the child's.
  const auto started =
      start_program({program, args, environment_for_user_programs(), {}, -1, out_pipe[1], err_pipe[1]});
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  if (started.pid < 0) {
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    return system_error_text(started.error);
  }
  const pid_t pid = started.pid;

  // Drain both pipes together so a chatty standard error cannot stall the
  // child, until both close or the time limit passes; then wait for its end
  // within the same limit (a program may close its output and keep running).
  std::string out;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_count = 2;
  bool timed_out = false;
  char buf[4096];
  while (open_count > 0) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int k = 0; k < 2; ++k) {
      // Testing for any event, not just POLLIN, lets a hang-up reach read(), which then returns 0
      // and closes this end.
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      const ssize_t n = ::read(fds[k].fd, buf, sizeof buf);
      if (n > 0) {
        if (k == 0) out.append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[k].fd);
        // poll() skips entries with a negative descriptor, so the other pipe can go on alone.
        fds[k].fd = -1;
        --open_count;
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) ::close(f.fd);

  int status = 0;
  // The child has not been reaped yet, so the id still names it here. A failed call gives -1,
  // which reap_by accepts.
  const int pid_fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (!timed_out) timed_out = !reap_by(pid, pid_fd, deadline, status);
  if (pid_fd >= 0) ::close(pid_fd);
  if (timed_out) {
    ::kill(pid, SIGKILL);
    // Collects the killed child so that it does not stay behind as a zombie.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Rounded up to whole seconds: a limit of 1500 ms reads "2 s".
    return "no answer within " + std::to_string(std::chrono::ceil<std::chrono::seconds>(time_limit).count()) +
           " s; it was stopped";
  }
  // The exit status is not passed on: a program that ends with a non-zero code still yields its
  // output.
  return CapturedOutput{std::move(out)};
}

std::vector<std::string> environment_with(const std::vector<std::pair<std::string, std::string>>& changes) {
  std::vector<std::string> env;
  for (auto& entry : environment_for_user_programs()) {
    bool replaced = false;
    for (const auto& [name, value] : changes) {
      // The "=" must follow the name directly, so a change to PATH leaves PATHEXT=x alone.
      if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=') {
        replaced = true;
        break;
      }
    }
    if (!replaced) env.push_back(std::move(entry));
  }
  for (const auto& [name, value] : changes) env.push_back(name + "=" + value);
  return env;
}

}  // namespace pelkrow
