#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pelkrow {

// Where a live Supervisor answers and the bearer token it expects.
struct SupervisorEndpoint {
  std::string url;    // `url` of supervisor.json exactly as written
  std::string token;  // content of `token`, trimmed; may be empty
};

// Reads supervisor.json and token in `home`; nothing unless both are sound and
// the announced process is alive. Never logs, never caches.
std::optional<SupervisorEndpoint> read_discovery(const std::filesystem::path& home);

// The same lookup as a shared callable holding its own copy of the home folder.
// Callable from any thread, any number of times.
using DiscoverSupervisor = std::function<std::optional<SupervisorEndpoint>()>;
DiscoverSupervisor discover_in(std::filesystem::path home);

}  // namespace pelkrow
