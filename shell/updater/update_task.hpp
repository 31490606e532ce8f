#pragma once
#include "shell/updater/update_state.hpp"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <memory>

namespace pelkrow {

// How the task waits; tests give a clock of their own.
using UpdateSleep = std::function<boost::asio::awaitable<void>(std::chrono::seconds)>;

// Waits on a steady timer of the awaiting coroutine's executor.
boost::asio::awaitable<void> sleep_for_real(std::chrono::seconds duration);

// Checks the channel after `timing.first_check` and then every
// `timing.between_checks` until an update is found; downloads it once, then
// tries to install it at a quiet moment every `timing.between_installs`. Ends
// after the install, or when the pending update is gone.
boost::asio::awaitable<void> updater_task(std::shared_ptr<UpdateState> state,
                                          UpdateSleep sleep = sleep_for_real);

}  // namespace pelkrow
