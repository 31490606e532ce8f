/*
 * Builds a ProxyState around in-memory doubles that a test can steer. StateBundle keeps a typed
 * pointer to each double and puts the same object into the state, so a change made through the
 * bundle reaches the code that uses the state. Server threads may call the doubles while the test
 * runs, hence the mutexes and atomics. Plain fields such as start_gate, outcome and throws must be
 * set before the requests that read them.
 */
#pragma once
// Stand-ins for the shared objects a ProxyState holds.
#include "shell/server/assets/assets.hpp"
#include "shell/server/proxy_state.hpp"
#include "shell/server/session/session.hpp"

#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <stdexcept>

namespace pelkrow::testing_support {

// Two files and the page fallback, like the bundle's lookup.
inline std::shared_ptr<AssetSource> small_console() {
  return std::make_shared<EmbeddedAssets>([](std::string_view path) -> std::optional<Asset> {
    static const std::map<std::string, Asset, std::less<>> files = {
        {"/assets/app.js", {"console.log(1)", "text/javascript"}},
        {"/assets/app.css", {"body{}", "text/css"}},
        {"/index.html", {"<!doctype html><title>Pelkrow</title>", "text/html"}},
    };
    auto it = files.find(path);
    // An unknown path such as "/inbox" gets the page itself, so this lookup never comes back
    // empty.
    if (it == files.end()) it = files.find("/index.html");
    return it->second;
  });
}

class FakeSupervisorControl : public SupervisorControl {
 public:
  std::atomic<bool> fail{false};
  std::atomic<int> starts{0};
  // When set, start() holds the lock until it is ready, as a slow start does.
  std::shared_future<void> start_gate;
  std::mutex lock;  // "supervisor lock"
  SupervisorStatus status() override {
    std::lock_guard hold(lock);
    if (fail) throw std::runtime_error("supervisor lock");
    SupervisorStatus s;
    s.home = "/home/u/.pelkrow";
    return s;
  }
  SupervisorStatus start() override {
    std::lock_guard hold(lock);
    // The wait happens with the lock held, so status() and further starts queue behind it. Once
    // the shared future is ready, later starts pass straight through.
    if (start_gate.valid()) start_gate.wait();
    if (fail) throw std::runtime_error("supervisor lock");
    // Counts only starts that succeed, since a failing one has thrown by now.
    ++starts;
    SupervisorStatus s;
    s.state = SupervisorState::Starting;
    s.home = "/home/u/.pelkrow";
    s.can_start = true;
    s.log_file = "/home/u/.pelkrow/logs/desktop-supervisor.log";
    return s;
  }
};

class FakeNotifier : public Notifier {
 public:
  NotifyOutcome outcome;
  bool throws = false;
  std::mutex lock;
  std::vector<std::pair<std::string, std::string>> shown;
  NotifyOutcome notify(const std::string& title, const std::string& body) override {
    // Thrown before anything is recorded, so `shown` lists only the notifications that got an
    // outcome.
    if (throws) throw std::runtime_error("the service went away");
    std::lock_guard<std::mutex> hold(lock);
    shown.emplace_back(title, body);
    return outcome;
  }
};

// A discovery whose answer the test changes at will.
struct SwitchableDiscovery {
  std::mutex lock;
  std::optional<SupervisorEndpoint> endpoint;
  std::atomic<int> calls{0};
  void set(std::optional<SupervisorEndpoint> e) {
    std::lock_guard<std::mutex> hold(lock);
    endpoint = std::move(e);
  }
  DiscoverSupervisor callable() {
    // The callable holds a bare pointer, so this object must outlive every copy of it.
    return [this] {
      ++calls;
      std::lock_guard<std::mutex> hold(lock);
      return endpoint;
    };
  }
};

struct StateBundle {
  std::shared_ptr<ProxyState> state = std::make_shared<ProxyState>();
  std::shared_ptr<FakeSupervisorControl> control = std::make_shared<FakeSupervisorControl>();
  std::shared_ptr<FakeNotifier> notifier = std::make_shared<FakeNotifier>();
  std::shared_ptr<SwitchableDiscovery> discovery = std::make_shared<SwitchableDiscovery>();

  explicit StateBundle(unsigned short port = 51234) {
    state->session = make_session_state(port);
    state->csp = make_csp(port);
    state->assets = small_console();
    state->supervisor = control;
    state->notifier = notifier;
    state->discover = discovery->callable();
  }
  // Read from the state at each call, so it follows a session that is replaced later.
  std::string cookie() const { return state->session->cookie_name + "=" + state->session->secret; }
};

}  // namespace pelkrow::testing_support
