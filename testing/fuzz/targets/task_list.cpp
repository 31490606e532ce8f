// The reader of the Supervisor's task list, and the activity an install
// waits on: Unknown exactly when the list does not read, otherwise Busy with
// the number of active states or Idle.
#include "shell/updater/task_list.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const auto states = pelkrow::read_task_states(body);
  const auto activity = pelkrow::task_activity_from_body(body);
  if (!states) {
    if (activity != pelkrow::TaskActivity::unknown()) std::abort();
    return 0;
  }
  std::uint64_t active = 0;
  for (const auto& state : *states) active += pelkrow::is_active_task_state(state) ? 1 : 0;
  const auto expected = active > 0 ? pelkrow::TaskActivity::busy(active) : pelkrow::TaskActivity::idle();
  if (activity != expected) std::abort();
  return 0;
}
