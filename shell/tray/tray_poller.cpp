/*
 * Keeps the tray icon in step with the Supervisor by polling it and repainting when the result
 * differs from the last one. tray_poller repeats tray_poll_pass, which gathers a snapshot through
 * poll_tray_snapshot, stores it in the shared TrayCell and posts redraw_tray to the main thread.
 * Requests are awaited on the coroutine's executor, while window and tray calls belong to the main
 * thread. Failed requests become ordinary states, so the loop carries on after them.
 */
#include "shell/tray/tray_poller.hpp"

#include "shell/common/log.hpp"
#include "shell/supervisor/endpoint.hpp"
#include "shell/tray/main_thread_call.hpp"
#include "shell/tray/supervisor_records.hpp"
#include "shell/tray/tray_image.hpp"
#include "shell/tray/tray_menu.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>

namespace pelkrow {

namespace asio = boost::asio;
using boost::beast::http::verb;

bool main_window_visible(AppHandle& app) {
  auto window = app.window("main");
  return window ? window->is_visible() : true;
}

void redraw_tray(TrayIcon& tray, const TraySnapshot& snapshot) {
  // Errors of the icon and the tooltip change nothing the user can act on.
  (void)tray.set_image(tray_icon_image(snapshot.state));
  (void)tray.set_tooltip(tray_tooltip(snapshot));
  if (auto error = tray.set_menu(build_tray_menu(snapshot)))
    log_line("tray menu failed: " + *error);
}

// GCC 12 may destroy the temporaries of a full-expression that holds a
// co_await twice. Every awaited operation here is therefore made first, as a
// named local, in a statement of its own, then awaited.

namespace {

// The stop-all switch decides first; only when it is not engaged do the
// pending approvals.
asio::awaitable<TrayState> poll_state(const std::filesystem::path& home,
                                      const RequestLimits& limits) {
  auto endpoint = read_discovery(home);
  if (!endpoint) co_return TrayState::not_running();

  auto ask_killswitch = supervisor_api_request(*endpoint, verb::get, "/killswitch", limits);
  auto killswitch = co_await std::move(ask_killswitch);
  // A failed or unreadable answer counts as not engaged, which leaves the approvals request below
  // to tell whether the Supervisor is reachable.
  if (killswitch && read_stop_all_engaged(killswitch->body).value_or(false))
    co_return TrayState::all_stopped();

  auto ask_approvals =
      supervisor_api_request(*endpoint, verb::get, "/approvals?status=pending", limits);
  auto approvals = co_await std::move(ask_approvals);
  // No answer and an unreadable count both read as not running, so the clear state is shown only
  // after a count of zero was really read.
  if (!approvals) co_return TrayState::not_running();
  auto count = read_approval_count(approvals->body);
  if (!count) co_return TrayState::not_running();
  co_return *count > 0 ? TrayState::needs_you(*count) : TrayState::clear();
}

asio::awaitable<bool> poll_all_paused(const std::filesystem::path& home,
                                      const RequestLimits& limits) {
  // Read afresh: the Supervisor may have gone away since the first read.
  auto endpoint = read_discovery(home);
  if (!endpoint) co_return false;
  auto ask_workers = supervisor_api_request(*endpoint, verb::get, "/workers", limits);
  auto workers = co_await std::move(ask_workers);
  if (!workers) co_return false;
  // Paused is reported only on a readable answer that says so.
  co_return read_workers_all_paused(workers->body).value_or(false);
}

// Holds the app by shared pointer so that it stays alive until the call has run on the main
// thread.
struct WindowVisibility {
  std::shared_ptr<AppHandle> app;
  bool operator()() const { return main_window_visible(*app); }
};

}  // namespace

asio::awaitable<TraySnapshot> poll_tray_snapshot(std::shared_ptr<AppHandle> app,
                                                 std::filesystem::path home,
                                                 RequestLimits limits) {
  TraySnapshot snapshot;
  snapshot.state = co_await poll_state(home, limits);
  // With no Supervisor there are no workers to ask about, and all_paused keeps its default of
  // false.
  if (snapshot.state.kind != TrayState::Kind::NotRunning)
    snapshot.all_paused = co_await poll_all_paused(home, limits);
  auto home_executor = co_await asio::this_coro::executor;
  auto ask_visibility = on_main_thread(app, home_executor, WindowVisibility{app});
  snapshot.window_visible = co_await std::move(ask_visibility);
  co_return snapshot;
}

asio::awaitable<bool> tray_poll_pass(std::shared_ptr<AppHandle> app,
                                     std::shared_ptr<TrayIcon> tray,
                                     std::shared_ptr<TrayCell> cell,
                                     std::filesystem::path home, RequestLimits limits) {
  auto poll = poll_tray_snapshot(app, std::move(home), limits);
  const TraySnapshot next = co_await std::move(poll);
  bool changed = false;
  {
    // The lock covers only the compare and the store. No co_await may enter this block: the
    // coroutine could resume on another thread, and a std::mutex must be unlocked by the thread
    // that locked it.
    std::lock_guard lock(cell->mutex);
    changed = tray_snapshot_changed(cell->shown, next);
    cell->shown = next;
  }
  // The lambda owns copies of the tray pointer and the snapshot, because this coroutine may have
  // finished before the main thread runs it.
  if (changed) app->post_main([tray, next] { redraw_tray(*tray, next); });
  co_return changed;
}

asio::awaitable<void> tray_poller(std::shared_ptr<AppHandle> app,
                                  std::shared_ptr<TrayIcon> tray,
                                  std::shared_ptr<TrayCell> cell,
                                  std::filesystem::path home, TrayPollerOptions options) {
  asio::steady_timer timer(co_await asio::this_coro::executor);
  for (;;) {
    auto pass = tray_poll_pass(app, tray, cell, home, options.limits);
    co_await std::move(pass);
    // The pause is counted from the end of a pass, so passes never overlap: with 5 s of pause and
    // a pass of 2 s, polls start 7 s apart.
    timer.expires_after(options.pause);
    // as_tuple delivers a cancelled wait as an error code instead of an exception, and that code
    // ends the loop.
    auto [ec] = co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
    if (ec == asio::error::operation_aborted) co_return;
  }
}

}  // namespace pelkrow
