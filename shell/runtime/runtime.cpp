#include "shell/runtime/runtime.hpp"

#include <algorithm>

namespace pelkrow {

Runtime::Runtime(unsigned workers, unsigned blocking_threads)
    : work_(io_.get_executor()), blocking_(std::max(1u, blocking_threads)) {
  if (workers == 0) workers = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
  threads_.reserve(workers);
  for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { io_.run(); });
}

Runtime::~Runtime() { shutdown(); }

void Runtime::shutdown() {
  if (stopped_) return;
  stopped_ = true;
  work_.reset();
  io_.stop();
  for (auto& t : threads_)
    if (t.joinable()) t.join();
  blocking_.stop();
  blocking_.join();
}

}  // namespace pelkrow
