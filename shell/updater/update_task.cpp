/*
 * Runs the update cycle in the background: wait, check, download, then try to install until that
 * succeeds or nothing is pending. Service calls go to the blocking pool, and their results come
 * back as variants whose string alternative is an error. The download passes through UpdateState,
 * where install_when_quiet picks it up and where the exit handling can take it first. No new check
 * follows once an update has been stored.
 */
#include "shell/updater/update_task.hpp"

#include "shell/common/log.hpp"
#include "shell/updater/service_call.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace pelkrow {

namespace asio = boost::asio;

namespace {

using CheckOutcome = std::variant<std::optional<UpdateDescription>, std::string>;
using DownloadOutcome = std::variant<DownloadedPackage, std::string>;

// GCC 12 may destroy the temporaries of a full-expression that holds a
// co_await twice: every awaited operation is made first, then awaited.

// One check and, when it finds an update, its download. True when an update
// now waits in the slot.
asio::awaitable<bool> check_and_download(UpdateState& state) {
  // The lambda captures copies, so the pool thread reads nothing from `state`.
  auto checking = call_service<CheckOutcome>(
      *state.blocking, [service = state.service, endpoints = state.endpoint_urls] {
        return service->check(endpoints);
      });
  auto checked = co_await std::move(checking);
  if (auto* error = std::get_if<std::string>(&checked)) {
    log_line("updates: check failed: " + one_line(*error));
    co_return false;
  }
  auto& found = std::get<std::optional<UpdateDescription>>(checked);
  if (!found) {
    if (debug_enabled()) log_line("updates: up to date");
    co_return false;
  }
  log_line("updates: " + one_line(found->version) + " is available (this is " +
           one_line(found->current_version) + "); downloading");
  // `*found` is copied here because the original is moved into the pending slot after the
  // download.
  auto downloading = call_service<DownloadOutcome>(
      *state.blocking, [service = state.service, update = *found] { return service->download(update); });
  auto downloaded = co_await std::move(downloading);
  if (auto* error = std::get_if<std::string>(&downloaded)) {
    log_line("updates: download failed: " + one_line(*error));
    co_return false;
  }
  state.put_pending({std::move(*found), std::move(std::get<DownloadedPackage>(downloaded).bytes)});
  co_return true;
}

}  // namespace

asio::awaitable<void> sleep_for_real(std::chrono::seconds duration) {
  auto executor = co_await asio::this_coro::executor;
  asio::steady_timer timer(executor, duration);
  // as_tuple delivers a timer error as a value, so the await does not throw for it.
  auto wait = timer.async_wait(asio::as_tuple(asio::use_awaitable));
  co_await std::move(wait);
}

asio::awaitable<void> updater_task(std::shared_ptr<UpdateState> state, UpdateSleep sleep) {
  auto first = sleep(state->timing.first_check);
  co_await std::move(first);
  for (;;) {
    auto round = check_and_download(*state);
    // A failed check, a failed download and "up to date" all lead to the same pause, six hours by
    // default.
    if (co_await std::move(round)) break;
    auto pause = sleep(state->timing.between_checks);
    co_await std::move(pause);
  }
  for (;;) {
    auto attempt = install_when_quiet(state, "now");
    if (co_await std::move(attempt)) co_return;
    // After a false result, a pending update means tasks were not idle, so try again; an empty
    // slot means the install failed or the exit handling took the update.
    if (!state->has_pending()) co_return;
    auto pause = sleep(state->timing.between_installs);
    co_await std::move(pause);
  }
}

}  // namespace pelkrow
