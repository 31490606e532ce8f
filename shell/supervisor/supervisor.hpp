#pragma once
#include "shell/supervisor/child_process.hpp"
#include "shell/supervisor/launch_plan.hpp"
#include "shell/supervisor/status.hpp"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace pelkrow {

// The shell's one view of the Supervisor program: where it lives, how to start
// it, and the child this shell started. Made once, then shared.
class Supervisor final : public SupervisorControl {
 public:
  Supervisor(std::filesystem::path home, std::optional<SupervisorSource> source);
  Supervisor(const Supervisor&) = delete;
  Supervisor& operator=(const Supervisor&) = delete;

  const std::filesystem::path& home() const { return home_; }
  const std::filesystem::path& log_file() const { return log_file_; }
  const std::optional<SupervisorSource>& source() const { return source_; }

  // The state as the console sees it; reaps the own child when it has ended.
  SupervisorStatus status() override;
  // Starts `<node> <script> serve` unless a Supervisor runs or is starting;
  // every failure comes back as the status's error.
  SupervisorStatus start() override;
  // Ends the child this shell started: end of input, then a kill after 15 s.
  // Returns once it has ended. A Supervisor started by hand is left alone.
  void stop();

 private:
  SupervisorStatus snapshot();  // with mutex_ held
  std::optional<std::string> try_start();  // with mutex_ held; the error text

  const std::filesystem::path home_;
  const std::filesystem::path log_file_;
  const std::optional<SupervisorSource> source_;

  std::mutex mutex_;  // "supervisor lock": child_ and last_error_
  std::optional<ChildProcess> child_;
  std::optional<std::string> last_error_;
};

// Finds how the Supervisor can be started (logging "Supervisor engine: {}" when
// it can) and makes the shared Supervisor with no child.
std::shared_ptr<Supervisor> supervisor_launch_plan(std::filesystem::path home,
                                                   std::optional<std::filesystem::path> resource_dir);

// The same, from explicit inputs instead of this process's environment.
std::shared_ptr<Supervisor> supervisor_launch_plan(std::filesystem::path home, const LaunchInputs& inputs);

// The loopback server's view of the shared Supervisor.
std::shared_ptr<SupervisorControl> make_supervisor_control(std::shared_ptr<Supervisor> supervisor);

}  // namespace pelkrow
