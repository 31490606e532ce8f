#include "shell/server/proxy/tunnel_threads.hpp"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace pelkrow {

namespace {

struct Loop {
  boost::asio::io_context io{1};  // one thread: no locking inside the loop
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{io.get_executor()};
  std::thread thread{[this] { io.run(); }};
  Loop() {
    // The loop's descriptors (its poll set and wake-ups) are made with its first
    // socket; make them now.
    boost::asio::ip::tcp::socket first(io);
  }
  ~Loop() {
    work.reset();
    io.stop();
    if (thread.joinable()) thread.join();
  }
};

class TunnelLoops {
 public:
  TunnelLoops() {
    // A few are plenty: the console holds one event stream per window.
    const unsigned count = std::clamp(std::thread::hardware_concurrency() / 4, 1u, 4u);
    try {
      for (unsigned i = 0; i < count; ++i) loops_.push_back(std::make_unique<Loop>());
    } catch (...) {
      // Out of descriptors or threads: the tunnels stay on the runtime instead.
    }
  }
  boost::asio::io_context* next() {
    if (loops_.empty()) return nullptr;
    return &loops_[next_++ % loops_.size()]->io;
  }

 private:
  std::vector<std::unique_ptr<Loop>> loops_;
  std::atomic<unsigned> next_{0};
};

TunnelLoops& tunnel_loops() {
  static TunnelLoops loops;
  return loops;
}

}  // namespace

void start_tunnel_loops() { tunnel_loops(); }

boost::asio::io_context* next_tunnel_loop() { return tunnel_loops().next(); }

}  // namespace pelkrow
