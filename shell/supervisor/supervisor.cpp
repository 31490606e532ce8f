/*
 * Starts, watches and stops the Supervisor as a child process. status() and start() hold the mutex
 * and answer through snapshot(), which combines what the home folder announces with what polling
 * the child says. start() goes on to try_start() only when no Supervisor is running or starting
 * and a source is known. A failure stays in last_error_ until the next attempt or a discovered
 * Supervisor clears it. stop() takes the child out under the lock and then waits for its end
 * without it.
 */
#include "shell/supervisor/supervisor.hpp"

#include "shell/common/log.hpp"
#include "shell/common/paths.hpp"
#include "shell/supervisor/child_path.hpp"
#include "shell/supervisor/discovery.hpp"
#include "shell/supervisor/endpoint.hpp"
#include "shell/supervisor/node_version.hpp"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace pelkrow {

namespace fs = std::filesystem;

namespace {

constexpr auto kStopGrace = std::chrono::seconds(15);
constexpr auto kStopPoll = std::chrono::milliseconds(100);
// `node --version` answers at once; one that hangs must not hold the start (and
// the supervisor lock) for ever.
constexpr auto kVersionTimeLimit = std::chrono::seconds(10);

std::string not_found_text(const fs::path& home) {
  return "The app could not find the Supervisor it ships with (or a Pelkrow checkout). Reinstall Pelkrow, "
         "set PELKROW_REPO_ROOT, or run `pelkrow serve` with PELKROW_HOME=" +
         display_text(home);
}

bool regular_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// An owned file descriptor, closed on every path out of start.
struct Fd {
  // -1 means nothing to close. An Fd must not be copied, since both copies would close the same
  // descriptor.
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// What start runs: the program, its script and where it runs.
struct LaunchCommand {
  fs::path node, script, working_dir;
};

}  // namespace

// home_ is declared before log_file_, so it is already set when the log path is built from it.
Supervisor::Supervisor(fs::path home, std::optional<SupervisorSource> source)
    : home_(std::move(home)), log_file_(home_ / "logs" / "desktop-supervisor.log"), source_(std::move(source)) {}

SupervisorStatus Supervisor::status() {
  std::lock_guard lock(mutex_);
  return snapshot();
}

SupervisorStatus Supervisor::snapshot() {
  const bool discovered = read_discovery(home_).has_value();
  bool child_running = false;
  if (child_) {
    auto poll = child_->poll();
    if (auto* exited = std::get_if<Exited>(&poll)) {
      child_.reset();
      // An exit counts as an error only when no Supervisor is announced; another one may be
      // serving this home folder.
      if (!discovered) {
        last_error_ = "The Supervisor exited (" + exited->status_text + "). See " + display_text(log_file_);
      }
    } else {
      // Any other poll result keeps the record without counting as running, so with nothing
      // discovered the state becomes Failed or Stopped and start() may try again.
      child_running = std::holds_alternative<StillRunning>(poll);
    }
  }

  SupervisorStatus s;
  if (discovered) {
    last_error_.reset();
    s.state = SupervisorState::Running;
    // An ended child was dropped above, so a Supervisor started by hand is reported as not owned.
    s.owned_by_app = child_.has_value();
  } else if (child_ && child_running) {
    s.state = SupervisorState::Starting;
  } else {
    s.state = last_error_ ? SupervisorState::Failed : SupervisorState::Stopped;
  }
  s.home = display_text(home_);
  s.can_start = source_.has_value();
  // A recorded failure goes first. The not-found text is made afresh and not stored, so a missing
  // source alone leaves the state at Stopped.
  if (last_error_) s.error = last_error_;
  else if (!discovered && !source_) s.error = not_found_text(home_);
  if (child_) s.log_file = display_text(log_file_);
  return s;
}

SupervisorStatus Supervisor::start() {
  std::lock_guard lock(mutex_);
  // Checked and acted on under one lock, so two simultaneous calls cannot both start a child.
  const SupervisorStatus before = snapshot();
  if (before.state == SupervisorState::Starting || before.state == SupervisorState::Running || !source_) {
    return before;
  }
  last_error_.reset();
  if (auto error = try_start()) last_error_ = std::move(error);
  // Polls again, so a child that has already ended is reported as Failed at once.
  return snapshot();
}

std::optional<std::string> Supervisor::try_start() {
  const char* path_env = std::getenv("PATH");
  const ChildPath child_path_value = child_path(path_env ? std::optional<std::string_view>(path_env) : std::nullopt);

  LaunchCommand cmd;
  // source_ must be set here; start() returns early when it is not.
  if (const auto* bundled = std::get_if<BundledSource>(&*source_)) {
    cmd = {bundled->node, bundled->script, home_};
  } else {
    const fs::path& root = std::get<CheckoutSource>(*source_).root;
    // Taken as given and searched for nowhere; a wrong path shows up when --version is run. It has
    // no effect on a bundled engine.
    if (const char* explicit_node = std::getenv("PELKROW_NODE")) {
      cmd.node = explicit_node;
    } else {
      for (const auto& folder : child_path_value.folders) {
        if (regular_file(fs::path(folder) / "node")) {
          cmd.node = fs::path(folder) / "node";
          break;
        }
      }
      if (cmd.node.empty()) return "Node.js was not found. Install Node 22.12 or newer, or set PELKROW_NODE.";
    }
    cmd.script = root / "apps/cli/bin/pelkrow.js";
    cmd.working_dir = root;
  }

  // The runtime is tested before the log is opened, so a refused Node leaves the previous log
  // intact.
  auto version = run_and_capture(cmd.node, {"--version"}, kVersionTimeLimit);
  if (auto* failure = std::get_if<std::string>(&version)) return "Cannot run " + display_text(cmd.node) + ": " + *failure;
  // Trimming also keeps the trailing newline out of the message below.
  const std::string version_text = trim_unicode_space(utf8_lossy(std::get<CapturedOutput>(version).text));
  if (!node_version_ok(version_text)) {
    return display_text(cmd.node) + " is Node " + version_text + "; the Supervisor needs " +
           std::to_string(kMinNodeMajor) + "." + std::to_string(kMinNodeMinor) + " or newer.";
  }

  const fs::path log_dir = log_file_.parent_path();
  std::error_code ec;
  fs::create_directories(log_dir, ec);
  if (ec) return "Cannot create " + display_text(log_dir) + ": " + ec.message();
  // O_TRUNC makes the log hold only the latest run, and O_CLOEXEC keeps the descriptor from
  // leaking into other programs.
  Fd out{::open(log_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
  if (out.fd < 0) return "Cannot write " + display_text(log_file_) + ": " + system_error_text(errno);
  // A duplicate shares the file offset, so the child's output and error text follow each other; a
  // second open() would start at 0 and overwrite.
  Fd err{::fcntl(out.fd, F_DUPFD_CLOEXEC, 0)};
  if (err.fd < 0) return system_error_text(errno);

  SpawnRequest request;
  request.program = cmd.node;
  request.args = {cmd.script.native(), "serve"};
  request.working_dir = cmd.working_dir;
  // The first variable goes with stop(), which closes the child's stdin as its request to end.
  request.environment = environment_with({{"PELKROW_STOP_ON_STDIN_EOF", "1"},
                                          {"PELKROW_HOME", home_.native()},
                                          {"PATH", child_path_value.value}});
  request.stdout_fd = out.fd;
  request.stderr_fd = err.fd;
  auto spawned = spawn_child(request);
  if (auto* failure = std::get_if<std::string>(&spawned)) {
    return "Cannot run " + display_text(cmd.node) + ": " + *failure;
  }
  auto& child = std::get<ChildProcess>(spawned);
  log_line("started the Supervisor (pid " + std::to_string(child.pid()) + ") for " + one_line(display_text(home_)));
  child_ = std::move(child);  // an older record, if any, only has its pipe closed
  return std::nullopt;
}

void Supervisor::stop() {
  std::optional<ChildProcess> child;
  {
    std::lock_guard lock(mutex_);
    // Leaves child_ empty, so status() is not blocked during the wait and a second stop() returns
    // at once.
    child.swap(child_);
  }
  if (!child) return;
  if (std::holds_alternative<Exited>(child->poll())) return;

  log_line("stopping the Supervisor this app started");
  child->close_stdin();
  // The steady clock keeps the limit right when the system time is changed.
  const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
  while (true) {
    if (std::chrono::steady_clock::now() >= deadline) {
      log_line("the Supervisor did not stop in time; killing it");
      child->kill_and_wait();
      return;
    }
    if (std::holds_alternative<Exited>(child->poll())) return;
    std::this_thread::sleep_for(kStopPoll);
  }
}

std::shared_ptr<Supervisor> supervisor_launch_plan(fs::path home, const LaunchInputs& inputs) {
  auto source = choose_source(inputs);
  // Logged before source is moved into the Supervisor below.
  if (source) log_line("Supervisor engine: " + one_line(debug_text(*source)));
  return std::make_shared<Supervisor>(std::move(home), std::move(source));
}

std::shared_ptr<Supervisor> supervisor_launch_plan(fs::path home, std::optional<fs::path> resource_dir) {
  return supervisor_launch_plan(std::move(home), process_launch_inputs(std::move(resource_dir)));
}

std::shared_ptr<SupervisorControl> make_supervisor_control(std::shared_ptr<Supervisor> supervisor) {
  // The converted pointer shares ownership, so the Supervisor lives as long as either holder.
  return supervisor;
}

}  // namespace pelkrow
