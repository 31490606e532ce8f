// The tray's readers of the Supervisor's answers.
#include "shell/tray/supervisor_records.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Borrowed bytes with no guaranteed terminator, so readers must stop at size.
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  (void)pelkrow::read_stop_all_engaged(body);
  (void)pelkrow::read_approval_count(body);
  (void)pelkrow::read_workers_all_paused(body);
  // With the answers discarded, only a crash, hang or escaping exception fails an input.
  return 0;
}
