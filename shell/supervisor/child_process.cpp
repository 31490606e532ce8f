#include "shell/supervisor/child_process.hpp"

#include "shell/common/own_environment.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace pelkrow {

namespace {

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::vector<char*> c_strings(std::vector<std::string>& items) {
  std::vector<char*> out;
  out.reserve(items.size() + 1);
  for (auto& s : items) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// posix_spawn's file actions, released on every path.
struct FileActions {
  posix_spawn_file_actions_t actions;
  FileActions() { posix_spawn_file_actions_init(&actions); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
};

int spawn(pid_t& pid, const std::filesystem::path& program, const std::vector<std::string>& args,
          FileActions& fa, std::vector<std::string> env) {
  // Last of the file actions, after the redirections onto 0-2: whatever the
  // shell holds open (its listener, page connections, tunnels, files) stays
  // out of the child, close-on-exec or not.
  posix_spawn_file_actions_addclosefrom_np(&fa.actions, 3);
  std::vector<std::string> argv_items;
  argv_items.push_back(program.native());
  argv_items.insert(argv_items.end(), args.begin(), args.end());
  auto argv = c_strings(argv_items);
  auto envp = c_strings(env);
  // The child starts with no blocked signals and default dispositions, whatever
  // the shell's threads have set up for themselves.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD, SIGUSR1, SIGUSR2}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // A bare name ("node") is looked up on PATH, as a shell would.
  // The child gets its standard streams and nothing else of the shell's.
  const int rc = ::posix_spawnp(&pid, program.c_str(), &fa.actions, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  return rc;
}

// A copy of `fd` numbered 3 or more. When the shell runs without some of its own
// standard streams, pipes and files can land on 0-2, and the child's redirections
// would then overwrite each other.
struct HighFd {
  int fd = -1;
  bool owned = false;
  explicit HighFd(int source) : fd(source) {
    if (source >= 0 && source <= 2) {
      fd = ::fcntl(source, F_DUPFD_CLOEXEC, 3);
      owned = fd >= 0;
      if (!owned) fd = source;
    }
  }
  ~HighFd() {
    if (owned) ::close(fd);
  }
};

}  // namespace

std::string system_error_text(int err) { return std::system_category().message(err); }

std::string exit_status_text(int status) {
  if (WIFSIGNALED(status)) return "signal: " + std::to_string(WTERMSIG(status));
  return "exit code: " + std::to_string(WEXITSTATUS(status));
}

ChildProcess::ChildProcess(ChildProcess&& o) noexcept
    : pid_(o.pid_), stdin_fd_(o.stdin_fd_), reaped_(o.reaped_) {
  o.pid_ = -1;
  o.stdin_fd_ = -1;
}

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
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return system_error_text(errno);
  int read_end = pipe_fds[0], write_end = pipe_fds[1];

  const HighFd in(read_end), out(req.stdout_fd), err(req.stderr_fd);
  FileActions fa;
  posix_spawn_file_actions_adddup2(&fa.actions, in.fd, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&fa.actions, out.fd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&fa.actions, err.fd, STDERR_FILENO);
  if (!req.working_dir.empty()) posix_spawn_file_actions_addchdir_np(&fa.actions, req.working_dir.c_str());

  pid_t pid = -1;
  const int rc = spawn(pid, req.program, req.args, fa, req.environment);
  close_fd(read_end);
  if (rc != 0) {
    close_fd(write_end);
    return system_error_text(rc);
  }
  return ChildProcess(pid, write_end);
}

std::variant<CapturedOutput, std::string> run_and_capture(const std::filesystem::path& program,
                                                          const std::vector<std::string>& args,
                                                          std::chrono::milliseconds time_limit) {
  int out_pipe[2], err_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) return system_error_text(errno);
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
    const int err = errno;
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    return system_error_text(err);
  }
  pid_t pid = -1;
  int rc;
  {
    const HighFd out(out_pipe[1]), err(err_pipe[1]);
    FileActions fa;
    posix_spawn_file_actions_adddup2(&fa.actions, out.fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&fa.actions, err.fd, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&fa.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The user's environment: the settings the shell gives its own toolkit and
    // web engine are not the child's.
    rc = spawn(pid, program, args, fa, environment_for_user_programs());
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  if (rc != 0) {
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    return system_error_text(rc);
  }

  // Drain both pipes together so a chatty standard error cannot stall the
  // child, until both close or the time limit passes.
  const auto deadline = std::chrono::steady_clock::now() + time_limit;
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
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      const ssize_t n = ::read(fds[k].fd, buf, sizeof buf);
      if (n > 0) {
        if (k == 0) out.append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[k].fd);
        fds[k].fd = -1;
        --open_count;
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  if (timed_out) ::kill(pid, SIGKILL);

  int status = 0;
  pid_t r;
  while ((r = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  if (timed_out) {
    return "no answer within " + std::to_string(std::chrono::ceil<std::chrono::seconds>(time_limit).count()) +
           " s; it was stopped";
  }
  if (r < 0) return system_error_text(errno);
  return CapturedOutput{std::move(out)};
}

std::vector<std::string> environment_with(const std::vector<std::pair<std::string, std::string>>& changes) {
  std::vector<std::string> env;
  for (auto& entry : environment_for_user_programs()) {
    bool replaced = false;
    for (const auto& [name, value] : changes) {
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
