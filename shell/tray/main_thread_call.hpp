#pragma once
#include "shell/platform/api/app_handle.hpp"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <memory>
#include <type_traits>
#include <utility>

namespace pelkrow {

namespace detail {

template <class Fn>
struct MainThreadCall {
  using Result = std::invoke_result_t<Fn&>;
  std::shared_ptr<AppHandle> app;
  boost::asio::any_io_executor home;
  Fn fn;

  template <class Handler>
  void operator()(Handler&& handler) {
    // post_main takes a copyable function; the handler is move-only.
    auto shared = std::make_shared<std::decay_t<Handler>>(std::forward<Handler>(handler));
    app->post_main([shared, home = home, fn = std::move(fn)]() mutable {
      Result value = fn();
      boost::asio::post(home, [shared, value = std::move(value)]() mutable {
        std::move(*shared)(std::move(value));
      });
    });
  }
};

}  // namespace detail

// Runs `fn` on the main thread through `app` and resumes the awaiting task on
// `home` with the result: how runtime tasks reach framework calls that must
// be made on the main thread. Deliberately not a coroutine itself.
template <class Fn>
auto on_main_thread(std::shared_ptr<AppHandle> app, boost::asio::any_io_executor home, Fn fn) {
  using Result = std::invoke_result_t<Fn&>;
  return boost::asio::async_initiate<decltype(boost::asio::use_awaitable), void(Result)>(
      detail::MainThreadCall<Fn>{std::move(app), std::move(home), std::move(fn)},
      boost::asio::use_awaitable);
}

}  // namespace pelkrow
