#pragma once
#include "shell/runtime/runtime.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

namespace pelkrow::test {

// Runs one task on the runtime and waits for its result.
template <class T>
T run_task(Runtime& runtime, boost::asio::awaitable<T> task) {
  return boost::asio::co_spawn(runtime.executor(), std::move(task), boost::asio::use_future).get();
}

}  // namespace pelkrow::test
