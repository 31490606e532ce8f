#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace pelkrow {

// Strict readers of the three Supervisor answers the tray looks at. Each body
// must be one JSON object holding the named member once with its type (other
// members are ignored), or an array holding just that value; white space may
// surround it and nothing else may follow. Anything else reads as nothing.

// `engaged` of the stop-all state (GET /killswitch).
std::optional<bool> read_stop_all_engaged(std::string_view body);

// The number of entries of `approvals` (GET /approvals?status=pending).
std::optional<std::uint64_t> read_approval_count(std::string_view body);

// `allPaused` of the workers (GET /workers).
std::optional<bool> read_workers_all_paused(std::string_view body);

}  // namespace pelkrow
