#pragma once
#include "shell/server/session/session_state.hpp"
#include "shell/supervisor/endpoint.hpp"
#include "shell/supervisor/status.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pelkrow {

// One embedded console file, decompressed.
struct Asset {
  std::string bytes;
  std::string mime;
};

// The console's files by request path. Read-only; callable from any thread.
class AssetSource {
 public:
  virtual ~AssetSource() = default;
  virtual std::optional<Asset> get(std::string_view path) const = 0;
};

enum class NotifyKind { Shown, Denied, Failed };
struct NotifyOutcome {
  NotifyKind kind = NotifyKind::Shown;
  std::string error;  // the service's text, for Failed
};

// Shows desktop notifications. May block: the router calls it on the blocking pool.
class Notifier {
 public:
  virtual ~Notifier() = default;
  virtual NotifyOutcome notify(const std::string& title, const std::string& body) = 0;
};

// Shared by every connection and request; never changed after it is made.
struct ProxyState {
  std::string csp;
  DiscoverSupervisor discover;
  std::shared_ptr<const AssetSource> assets;
  std::shared_ptr<SupervisorControl> supervisor;
  std::shared_ptr<SessionState> session;
  std::shared_ptr<Notifier> notifier;  // optional
};

}  // namespace pelkrow
