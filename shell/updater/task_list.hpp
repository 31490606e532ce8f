#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelkrow {

// What the Supervisor's tasks are doing, as far as an install cares.
struct TaskActivity {
  enum class Kind { Idle, Busy, Unknown };
  Kind kind = Kind::Unknown;
  std::uint64_t active = 0;  // tasks in an active state, for Busy

  static TaskActivity idle() { return {Kind::Idle, 0}; }
  static TaskActivity busy(std::uint64_t n) { return {Kind::Busy, n}; }
  static TaskActivity unknown() { return {Kind::Unknown, 0}; }

  // "Idle", "Busy(2)" or "Unknown".
  std::string debug_text() const;
  bool operator==(const TaskActivity&) const = default;
};

// The `state` of every task in the answer to GET /tasks: an object whose
// `tasks` is an array of objects each with a text `state` (other members
// ignored), or the same records in array form. Nothing when the body does not
// read that way (a missing, repeated or mistyped member, trailing bytes).
std::optional<std::vector<std::string>> read_task_states(std::string_view body);

// True for the seven states in which a task is at work (exact comparison).
bool is_active_task_state(std::string_view state);

// Idle or Busy from a /tasks body; Unknown when it does not read.
TaskActivity task_activity_from_body(std::string_view body);

}  // namespace pelkrow
