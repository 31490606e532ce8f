#include "shell/runtime/runtime.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>

#include <boost/asio/post.hpp>

#include <future>
#include <set>
#include <stdexcept>
#include <thread>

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

// Each loop is served by one thread of its own, and the turns go round every
// loop; a context that no runtime owns has no turns to give.
TEST(Loops, EachLoopHasOneThreadAndTurnsGoRoundAll) {
  Runtime rt(3, 1);
  EXPECT_EQ(rt.loop_count(), 3u);
  std::vector<asio::io_context*> turns;
  for (int i = 0; i < 6; ++i) turns.push_back(next_loop(rt.io()));
  EXPECT_EQ(std::set<asio::io_context*>(turns.begin(), turns.end()).size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(turns[i], turns[i + 3]);
  EXPECT_EQ(next_loop(*turns[1]), turns[0]);  // any loop leads to the same ring

  std::set<std::thread::id> threads;
  for (int i = 0; i < 3; ++i) {
    std::set<std::thread::id> seen;
    for (int j = 0; j < 20; ++j) {
      std::promise<std::thread::id> ran;
      asio::post(*turns[i], [&ran] { ran.set_value(std::this_thread::get_id()); });
      seen.insert(ran.get_future().get());
    }
    EXPECT_EQ(seen.size(), 1u);
    threads.insert(*seen.begin());
  }
  EXPECT_EQ(threads.size(), 3u);

  asio::io_context foreign;
  EXPECT_EQ(next_loop(foreign), nullptr);
}

}  // namespace
}  // namespace pelkrow
