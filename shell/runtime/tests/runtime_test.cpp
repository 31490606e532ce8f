#include "shell/runtime/runtime.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>

#include <stdexcept>

namespace pelkrow {
namespace {

namespace asio = boost::asio;

TEST(RunBlocking, ReturnsValueAndRethrowsFailure) {
  Runtime rt(2, 2);
  auto ok = asio::co_spawn(
      rt.executor(),
      [&]() -> asio::awaitable<int> {
        co_return co_await run_blocking(rt.blocking_pool(), [] { return 42; });
      },
      asio::use_future);
  EXPECT_EQ(ok.get(), 42);

  auto failed = asio::co_spawn(
      rt.executor(),
      [&]() -> asio::awaitable<bool> {
        try {
          co_await run_blocking(rt.blocking_pool(), []() -> int { throw std::runtime_error("x"); });
        } catch (const std::runtime_error&) {
          co_return true;
        }
        co_return false;
      },
      asio::use_future);
  EXPECT_TRUE(failed.get());
}

}  // namespace
}  // namespace pelkrow
