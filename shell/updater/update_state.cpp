/*
 * Holds a downloaded update until no task runs, then installs it, either from the update task or
 * while the app quits. Both callers go through install_when_quiet, which asks the Supervisor for
 * its tasks, takes the update out of the shared state, stops the Supervisor and runs the install
 * on the blocking pool. Taking the update under the lock lets one caller win. The installing_ flag
 * and its condition variable let the quitting thread wait for an install the other side began.
 */
#include "shell/updater/update_state.hpp"

#include "shell/common/log.hpp"
#include "shell/runtime/runtime.hpp"
#include "shell/updater/service_call.hpp"
#include "shell/supervisor/endpoint.hpp"

#include <boost/asio/co_spawn.hpp>

#include <future>

namespace pelkrow {

namespace asio = boost::asio;

// The answer can be outdated as soon as the lock is released; whoever wants the update must still
// take it and test the result.
bool UpdateState::has_pending() {
  std::lock_guard guard(lock);
  return pending.has_value();
}

std::optional<PendingUpdate> UpdateState::take_pending() {
  std::lock_guard guard(lock);
  std::optional<PendingUpdate> taken = std::move(pending);
  // A moved-from optional still counts as holding a value, so without this reset has_pending would
  // stay true.
  pending.reset();
  return taken;
}

void UpdateState::put_pending(PendingUpdate update) {
  std::lock_guard guard(lock);
  pending = std::move(update);
}

std::optional<PendingUpdate> UpdateState::take_for_install() {
  std::lock_guard guard(lock);
  std::optional<PendingUpdate> taken = std::move(pending);
  pending.reset();
  // Set under the same lock as the take, so no other thread can see the update gone while no
  // install counts as running.
  if (taken) installing_ = true;
  return taken;
}

void UpdateState::install_done() {
  {
    std::lock_guard guard(lock);
    installing_ = false;
  }
  install_ended_.notify_all();
}

bool UpdateState::wait_for_install(std::chrono::seconds bound) {
  std::unique_lock guard(lock);
  // The wait releases the lock, which install_done needs to clear the flag. The predicate returns
  // at once when nothing is installing and ignores spurious wakeups.
  return install_ended_.wait_for(guard, bound, [this] { return !installing_; });
}

void UpdateStateSlot::fill(std::shared_ptr<UpdateState> state) {
  std::lock_guard guard(mutex_);
  if (!state_) state_ = std::move(state);
}

std::shared_ptr<UpdateState> UpdateStateSlot::get() {
  std::lock_guard guard(mutex_);
  return state_;
}

// GCC 12 may destroy the temporaries of a full-expression that holds a
// co_await twice: every awaited operation is made first, then awaited.

asio::awaitable<TaskActivity> quiet_moment_check(std::filesystem::path home, RequestLimits limits) {
  auto endpoint = read_discovery(home);
  if (!endpoint) co_return TaskActivity::idle();
  auto ask = supervisor_api_request(*endpoint, boost::beast::http::verb::get, "/tasks", limits);
  auto answer = co_await std::move(ask);
  // Unknown is not Idle, so a Supervisor that was discovered but does not answer properly holds
  // the install back.
  if (!answer || answer->status != 200) co_return TaskActivity::unknown();
  co_return task_activity_from_body(answer->body);
}

asio::awaitable<bool> install_when_quiet(std::shared_ptr<UpdateState> state, std::string reason) {
  auto check = quiet_moment_check(state->home, state->limits);
  const TaskActivity activity = co_await std::move(check);
  if (activity.kind != TaskActivity::Kind::Idle) {
    if (debug_enabled()) log_line("updates: waiting (" + activity.debug_text() + ")");
    co_return false;
  }
  // The check above suspended this coroutine, and the other caller may have taken the update
  // meanwhile; an empty result is therefore normal.
  auto taken = state->take_for_install();
  if (!taken) co_return false;
  // Clears the installing mark on every way out, exceptions included; otherwise the quitting
  // thread would wait its full bound for nothing.
  struct Done {
    UpdateState& state;
    ~Done() { state.install_done(); }
  } done{*state};
  log_line("updates: installing " + one_line(taken->update.version) + " " + reason + " (no task running)");

  // What is known to fail stops nothing: the Supervisor keeps running.
  if (auto blocked = state->service->install_blocker()) {
    log_line("updates: install failed: " + one_line(*blocked));
    co_return false;
  }
  auto supervisor = state->supervisor;
  auto stop = run_blocking(*state->blocking, [supervisor] {
    if (supervisor) supervisor->stop();
  });
  co_await std::move(stop);

  auto service = state->service;
  // Shared by the pool's work and this coroutine, which reads the version again once the install
  // is over.
  auto pending = std::make_shared<PendingUpdate>(std::move(*taken));
  auto install = call_service<std::optional<std::string>>(
      *state->blocking, [service, pending] { return service->install(pending->update, pending->bytes); });
  auto failed = co_await std::move(install);
  // A value here is the error text. The update is not put back, so has_pending turns false and
  // updater_task ends.
  if (failed) {
    log_line("updates: install failed: " + one_line(*failed));
    co_return false;
  }
  log_line("updates: Pelkrow " + one_line(pending->update.version) +
           " is installed and starts next time the app opens");
  // Only now: the app may end as soon as it is asked, and the line above must be out first.
  service->end_app();
  co_return true;
}

namespace {

// An install the update task runs now ends before the app does, within bounds.
bool waited_for_running_install(UpdateState& state) {
  if (state.wait_for_install(state.quit_waits_for_install)) return true;
  log_line("updates: the install still runs after " + std::to_string(state.quit_waits_for_install.count()) +
           " seconds; quitting");
  return false;
}

}  // namespace

// `state->executor` must be run by another thread, because this one blocks until the spawned
// coroutine reports its result.
void install_on_quit(const std::shared_ptr<UpdateState>& state) {
  if (!waited_for_running_install(*state)) return;
  if (!state->has_pending()) return;
  std::promise<bool> done;
  auto finished = done.get_future();
  asio::co_spawn(state->executor, install_when_quiet(state, "on quit"),
                 [&done](std::exception_ptr error, bool installed) {
                   // An exception in the coroutine counts as "not installed", so the waiting
                   // thread gets an answer either way.
                   done.set_value(!error && installed);
                 });
  if (finished.get()) return;
  // The update task may have taken the update first: its install ends first.
  if (!waited_for_running_install(*state)) return;
  if (state->has_pending())
    log_line("updates: tasks are running; the update waits for the next quiet moment");
}

}  // namespace pelkrow
