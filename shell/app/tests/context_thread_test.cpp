/*
 * Checks from inside the work which thread it runs on and how large that thread's stack is.
 */
#include "shell/app/context_thread.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

namespace pelkrow {
namespace {

TEST(ContextThread, RunsTheWorkOnAnEightMebibyteStackAndJoins) {
  std::size_t stack = 0;
  bool other_thread = false;
  const pthread_t caller = pthread_self();
  auto error = run_on_big_stack([&] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    other_thread = !pthread_equal(pthread_self(), caller);
  });
  EXPECT_EQ(error, std::nullopt);
  EXPECT_TRUE(other_thread);
  // The default size is 8 * 1024 * 1024 = 8388608 bytes; the work has ended by now, so its results
  // can be read directly.
  EXPECT_EQ(stack, 8388608u);
}

}  // namespace
}  // namespace pelkrow
