/*
 * Turns the body of a task-list answer into an idle, busy or unknown verdict. The strict parser
 * reads the body, the state text of each record is collected, and the active ones are counted. A
 * failure at any step discards the whole result and comes out as Unknown rather than Idle, so a
 * caller can tell "no work" from "could not read".
 */
#include "shell/updater/task_list.hpp"

#include "shell/updater/strict_json.hpp"

#include <array>

namespace pelkrow {

namespace {

namespace json = boost::json;

// A record with one member, `name`, in object or array form.
const json::value* single_member(const json::value& record, std::string_view name) {
  if (const auto* object = record.if_object()) {
    auto it = object->find(name);
    return it == object->end() ? nullptr : &it->value();
  }
  // Array form goes by position and checks no name: [[["shipping"]]] gives the task array
  // [["shipping"]], then the record ["shipping"], then the state. An array of another length gives
  // null.
  if (const auto* array = record.if_array()) return array->size() == 1 ? &array->front() : nullptr;
  return nullptr;
}

}  // namespace

std::string TaskActivity::debug_text() const {
  switch (kind) {
    case Kind::Idle: return "Idle";
    case Kind::Busy: return "Busy(" + std::to_string(active) + ")";
    case Kind::Unknown: return "Unknown";
  }
  return "Unknown";
}

std::optional<std::vector<std::string>> read_task_states(std::string_view body) {
  // Deep enough for any task record the Supervisor may send along.
  auto parsed = parse_strict_json(body, 128);
  auto* document = std::get_if<json::value>(&parsed);
  if (!document) return std::nullopt;
  const json::value* tasks = single_member(*document, "tasks");
  if (!tasks || !tasks->is_array()) return std::nullopt;
  std::vector<std::string> states;
  states.reserve(tasks->as_array().size());
  for (const auto& task : tasks->as_array()) {
    const json::value* state = single_member(task, "state");
    // One unreadable record drops the states already gathered, since a partial list could make a
    // busy Supervisor look idle.
    if (!state || !state->is_string()) return std::nullopt;
    states.emplace_back(state->as_string());
  }
  return states;
}

bool is_active_task_state(std::string_view state) {
  static constexpr std::array<std::string_view, 7> active{
      "triaged", "planned", "in_progress", "checks", "local_review", "claude_review", "shipping"};
  for (auto word : active)
    if (word == state) return true;
  return false;
}

TaskActivity task_activity_from_body(std::string_view body) {
  auto states = read_task_states(body);
  if (!states) return TaskActivity::unknown();
  std::uint64_t n = 0;
  for (const auto& state : *states)
    if (is_active_task_state(state)) ++n;
  return n > 0 ? TaskActivity::busy(n) : TaskActivity::idle();
}

}  // namespace pelkrow
