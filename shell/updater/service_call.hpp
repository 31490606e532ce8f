#pragma once
#include "shell/runtime/runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <exception>
#include <string>

namespace pelkrow {

// Runs one blocking operation of the update service on `pool`; an exception
// it throws becomes its error text, so the task always gets an answer.
// `Result` holds either the answer or a std::string error.
template <class Result, class Fn>
boost::asio::awaitable<Result> call_service(boost::asio::thread_pool& pool, Fn fn) {
  auto job = run_blocking(pool, [fn = std::move(fn)]() mutable -> Result {
    try {
      return fn();
    } catch (const std::exception& error) {
      return Result(std::string(error.what()));
    }
  });
  // Made above, awaited here: GCC 12 may destroy a co_await's temporaries twice.
  auto outcome = co_await std::move(job);
  co_return outcome;
}

}  // namespace pelkrow
