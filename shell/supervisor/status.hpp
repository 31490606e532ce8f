#pragma once
#include <optional>
#include <string>

namespace pelkrow {

enum class SupervisorState { Stopped, Starting, Running, Failed };

// What the shell endpoints answer about the Supervisor.
struct SupervisorStatus {
  SupervisorState state = SupervisorState::Stopped;
  bool owned_by_app = false;
  std::string home;                  // display text
  bool can_start = false;
  std::optional<std::string> error;
  std::optional<std::string> log_file;  // display text
};

const char* to_text(SupervisorState state);

// {"state":…,"ownedByApp":…,"home":…,"canStart":…,"error":…,"logFile":…}, members in this order.
std::string to_json(const SupervisorStatus& status);

// The loopback server's view of the Supervisor. Both operations block; both
// throw only when the control itself failed (the server then answers 500).
class SupervisorControl {
 public:
  virtual ~SupervisorControl() = default;
  virtual SupervisorStatus status() = 0;
  virtual SupervisorStatus start() = 0;
};

}  // namespace pelkrow
