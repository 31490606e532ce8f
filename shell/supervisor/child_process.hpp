#pragma once
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <variant>
#include <vector>

namespace pelkrow {

// How a finished child ended: "exit code: N" or "signal: N".
std::string exit_status_text(int wait_status);

// The child's answer to "have you exited?", asked without waiting.
struct StillRunning {};
struct Exited {
  std::string status_text;
};
struct QueryFailed {};
using ChildPoll = std::variant<StillRunning, Exited, QueryFailed>;

// A process this shell started, with the write end of its standard-input pipe.
// Move-only; dropping it closes the pipe but neither stops nor reaps the process.
class ChildProcess {
 public:
  ChildProcess(pid_t pid, int stdin_fd) : pid_(pid), stdin_fd_(stdin_fd) {}
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  ChildPoll poll();        // reaps the child when it has ended
  void close_stdin();      // the child sees the end of its input
  void kill_and_wait();    // SIGKILL, then wait without limit

 private:
  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  bool reaped_ = false;
};

struct SpawnRequest {
  std::filesystem::path program;
  std::vector<std::string> args;  // after the program name
  std::filesystem::path working_dir;
  std::vector<std::string> environment;  // "NAME=value" entries
  int stdout_fd = -1;
  int stderr_fd = -1;
};

// Starts the program with a fresh pipe on its standard input; the error is the
// system's text. The child inherits descriptors 0-2 only.
std::variant<ChildProcess, std::string> spawn_child(const SpawnRequest& request);

// What a program run to its end wrote on standard output.
struct CapturedOutput {
  std::string text;
};

// Runs a program to its end with an empty standard input and gives its standard
// output (standard error is read and dropped), or the system's error text. A
// program still running after `time_limit` is killed: "no answer within N s;
// it was stopped".
std::variant<CapturedOutput, std::string> run_and_capture(const std::filesystem::path& program,
                                                          const std::vector<std::string>& args,
                                                          std::chrono::milliseconds time_limit);

// This process's environment with the given entries added or replaced.
std::vector<std::string> environment_with(const std::vector<std::pair<std::string, std::string>>& changes);

// The text of an errno value.
std::string system_error_text(int err);

}  // namespace pelkrow
