#pragma once
#include "shell/supervisor/supervisor.hpp"
#include "shell/tray/supervisor_client.hpp"
#include "shell/updater/task_list.hpp"
#include "shell/updater/update_service.hpp"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/url/url.hpp>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pelkrow {

// A downloaded update waiting for a quiet moment.
struct PendingUpdate {
  UpdateDescription update;
  std::string bytes;
};

// The update task's rhythm.
struct UpdateTiming {
  std::chrono::seconds first_check{30};
  std::chrono::seconds between_checks{6 * 60 * 60};
  std::chrono::seconds between_installs{60};
};

// What the update task and the exit handling share. Made once by the setup
// hook. `pending` is guarded by `lock` ("updates lock"), held only to look at,
// put in or take out the update.
struct UpdateState {
  std::mutex lock;
  std::optional<PendingUpdate> pending;

  std::vector<boost::urls::url> endpoint_urls;
  std::filesystem::path home;
  std::shared_ptr<Supervisor> supervisor;
  std::shared_ptr<UpdateService> service;
  boost::asio::any_io_executor executor;  // where install_on_quit runs its check
  boost::asio::thread_pool* blocking = nullptr;  // checks, downloads, stops, installs
  UpdateTiming timing{};
  // GET /tasks lists every task: allow a far larger body than the tray's calls.
  RequestLimits limits{.body_bytes = 64 * 1024 * 1024};

  // How long the exit handling waits for an install that runs.
  std::chrono::seconds quit_waits_for_install{120};

  bool has_pending();
  std::optional<PendingUpdate> take_pending();
  void put_pending(PendingUpdate update);
  // Takes the pending update for an install, which then counts as running
  // until install_done.
  std::optional<PendingUpdate> take_for_install();
  void install_done();
  // Waits up to `bound` while an install runs; false when one still runs.
  bool wait_for_install(std::chrono::seconds bound);

 private:
  bool installing_ = false;  // guarded by `lock`
  std::condition_variable install_ended_;
};

// Filled at most once, by the setup hook; read by the exit handling.
class UpdateStateSlot {
 public:
  void fill(std::shared_ptr<UpdateState> state);
  std::shared_ptr<UpdateState> get();

 private:
  std::mutex mutex_;
  std::shared_ptr<UpdateState> state_;
};

// Idle without a discovered Supervisor; Unknown when GET /tasks gives no 200
// answer or an unreadable list; Busy while a task is in an active state.
boost::asio::awaitable<TaskActivity> quiet_moment_check(std::filesystem::path home,
                                                        RequestLimits limits = {});

// At a quiet moment takes the pending update and installs it, after stopping
// the Supervisor this shell started. True when installed. `reason` is "now"
// or "on quit", for the log.
boost::asio::awaitable<bool> install_when_quiet(std::shared_ptr<UpdateState> state,
                                                std::string reason);

// The exit handling's last attempt: blocks the calling (main) thread until the
// check and any install have finished. An install the update task runs is
// waited for, up to `quit_waits_for_install`. Nothing pending: returns at once.
void install_on_quit(const std::shared_ptr<UpdateState>& state);

}  // namespace pelkrow
