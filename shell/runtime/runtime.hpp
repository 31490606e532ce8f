#pragma once
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/executor_work_guard.hpp>

#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace pelkrow {

// The shell's async runtime: event loops, one per worker thread, for the tasks
// (accept loop, connections, tunnels, pollers), and a separate pool for
// blocking work (Supervisor status and start, notifications, name lookups).
//
// Each loop is served by its own thread alone, so a task spawned on a loop
// stays on that thread: nothing inside one loop needs a strand, and a task's
// completions never wake another thread. The server spreads its connections
// over the loops (`next_loop`); everything else runs on the first one.
class Runtime {
 public:
  explicit Runtime(unsigned workers = 0, unsigned blocking_threads = 4);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The first loop.
  boost::asio::io_context& io() { return *loops_.front(); }
  boost::asio::any_io_executor executor() { return io().get_executor(); }
  boost::asio::thread_pool& blocking_pool() { return blocking_; }
  std::size_t loop_count() const { return loops_.size(); }

  // Stops the tasks and joins every thread. Idempotent.
  void shutdown();

 private:
  std::vector<std::unique_ptr<boost::asio::io_context>> loops_;
  std::vector<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
  boost::asio::thread_pool blocking_;
  std::vector<std::thread> threads_;
  bool stopped_ = false;
};

// The loop of `any`'s runtime whose turn it is (round robin over all of them),
// for a new connection; nullptr when `any` is not a runtime's loop (an
// io_context run by threads of its own, where tasks need strands).
boost::asio::io_context* next_loop(boost::asio::execution_context& any);

namespace detail {
template <class Result>
struct BlockingSignature {
  using type = void(std::exception_ptr, Result);
};
template <>
struct BlockingSignature<void> {
  using type = void(std::exception_ptr);
};
}  // namespace detail

// Runs `fn` on `pool` and resumes the awaiting coroutine on its own executor
// with the result. An exception thrown by `fn` is rethrown in the coroutine: a
// failed blocking job, which the caller turns into its own answer.
// Not a coroutine itself: the job is moved straight into the operation, never
// held in a temporary across a suspension (GCC 12 destroys such temporaries
// twice when they own memory, e.g. a lambda capturing a std::string).
template <class Fn>
auto run_blocking(boost::asio::thread_pool& pool, Fn fn)
    -> boost::asio::awaitable<std::invoke_result_t<Fn&>> {
  using Result = std::invoke_result_t<Fn&>;
  using Signature = typename detail::BlockingSignature<Result>::type;
  return boost::asio::async_initiate<decltype(boost::asio::use_awaitable), Signature>(
      [&pool, fn = std::move(fn)](auto handler) mutable {
        auto home = boost::asio::get_associated_executor(handler);
        boost::asio::post(pool, [handler = std::move(handler), home,
                                 fn = std::move(fn)]() mutable {
          std::exception_ptr error;
          if constexpr (std::is_void_v<Result>) {
            try {
              fn();
            } catch (...) {
              error = std::current_exception();
            }
            boost::asio::post(home, [handler = std::move(handler), error]() mutable {
              std::move(handler)(error);
            });
          } else {
            Result value{};
            try {
              value = fn();
            } catch (...) {
              error = std::current_exception();
            }
            boost::asio::post(home, [handler = std::move(handler), error,
                                     value = std::move(value)]() mutable {
              std::move(handler)(error, std::move(value));
            });
          }
        });
      },
      boost::asio::use_awaitable);
}

}  // namespace pelkrow
