#include "shell/runtime/runtime.hpp"

#include <boost/asio/ip/tcp.hpp>

#include <algorithm>
#include <atomic>

namespace pelkrow {

namespace {

namespace asio = boost::asio;

// Registered in every loop of a runtime: the way from one loop to all of them.
class LoopRing : public asio::execution_context::service {
 public:
  static inline asio::execution_context::id id;
  explicit LoopRing(asio::execution_context& owner) : service(owner) {}
  void shutdown() override {}

  void join(std::shared_ptr<const std::vector<asio::io_context*>> ring,
            std::shared_ptr<std::atomic<std::size_t>> turn) {
    ring_ = std::move(ring);
    turn_ = std::move(turn);
  }
  asio::io_context* next() const {
    return (*ring_)[turn_->fetch_add(1, std::memory_order_relaxed) % ring_->size()];
  }

 private:
  std::shared_ptr<const std::vector<asio::io_context*>> ring_;
  std::shared_ptr<std::atomic<std::size_t>> turn_;
};

}  // namespace

Runtime::Runtime(unsigned workers, unsigned blocking_threads) : blocking_(std::max(1u, blocking_threads)) {
  if (workers == 0) workers = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
  auto ring = std::make_shared<std::vector<asio::io_context*>>();
  auto turn = std::make_shared<std::atomic<std::size_t>>(0);
  loops_.reserve(workers);
  work_.reserve(workers);
  for (unsigned i = 0; i < workers; ++i) {
    // One thread per loop: the hint lets the loop keep its own completions
    // in a queue of the thread's own.
    loops_.push_back(std::make_unique<asio::io_context>(1));
    work_.push_back(asio::make_work_guard(*loops_.back()));
    // The loop's descriptors (its poll set and wake-ups) are made with its
    // first socket: make them now, while the process is starting.
    asio::ip::tcp::socket first(*loops_.back());
    ring->push_back(loops_.back().get());
  }
  for (auto& loop : loops_) asio::use_service<LoopRing>(*loop).join(ring, turn);
  threads_.reserve(workers);
  for (auto& loop : loops_) threads_.emplace_back([io = loop.get()] { io->run(); });
}

Runtime::~Runtime() { shutdown(); }

void Runtime::shutdown() {
  if (stopped_) return;
  stopped_ = true;
  work_.clear();
  for (auto& loop : loops_) loop->stop();
  for (auto& t : threads_)
    if (t.joinable()) t.join();
  blocking_.stop();
  blocking_.join();
}

asio::io_context* next_loop(asio::execution_context& any) {
  if (!asio::has_service<LoopRing>(any)) return nullptr;
  return asio::use_service<LoopRing>(any).next();
}

}  // namespace pelkrow
