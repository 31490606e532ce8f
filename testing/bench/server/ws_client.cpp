// pelkrow-bench-ws run <port> <cookie> <seconds> <connections> [batch]
//   on each connection: write `batch` 64-byte text messages, then read their
//   echoes, again and again; prints "msgs/s: N p50_us: N p99_us: N" (times per
//   batch round trip; batch 1 gives the plain message latency).
// pelkrow-bench-ws hold <port> <cookie> <count>
//   opens <count> event-stream WebSockets, prints "open: N", holds them until stdin closes.
#include <boost/asio.hpp>
#include <boost/beast.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Connects and upgrades with blocking calls, so io needs no run(); a failure at any step throws.
// The cookie is sent as given, so it must already be in name=value form.
std::unique_ptr<websocket::stream<tcp::socket>> open_stream(asio::io_context& io, unsigned short port,
                                                            const std::string& cookie) {
  auto ws = std::make_unique<websocket::stream<tcp::socket>>(io);
  ws->next_layer().connect({asio::ip::make_address("127.0.0.1"), port});
  ws->next_layer().set_option(tcp::no_delay(true));
  // Must be set before the handshake, which calls it to add the cookie and the offered
  // subprotocols to the upgrade request.
  ws->set_option(websocket::stream_base::decorator([cookie](websocket::request_type& req) {
    req.set(http::field::cookie, cookie);
    req.set(http::field::sec_websocket_protocol, "pelkrow.v1, pelkrow-token.own-stubs");
  }));
  ws->handshake("127.0.0.1:" + std::to_string(port), "/api/v1/events");
  ws->text(true);
  return ws;
}

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  const std::string mode = argv[1];
  const auto port = static_cast<unsigned short>(std::atoi(argv[2]));
  const std::string cookie = argv[3];
  asio::io_context io;
  if (mode == "hold") {
    const int count = std::atoi(argv[4]);
    std::vector<std::unique_ptr<websocket::stream<tcp::socket>>> held;
    // Opens the streams one after another, so "open:" is printed only when every handshake has
    // succeeded.
    for (int i = 0; i < count; ++i) held.push_back(open_stream(io, port, cookie));
    std::cout << "open: " << held.size() << std::endl;
    std::string line;
    // Input lines are ignored; only end of file ends the wait, and returning then destroys the
    // held streams.
    while (std::getline(std::cin, line)) {
    }
    return 0;
  }
  const double seconds = std::atof(argv[4]);
  const int connections = argc > 5 ? std::atoi(argv[5]) : 1;
  // Clamped to at least 1, so every round sends something and the loop below makes progress.
  const int batch = argc > 6 ? std::max(1, std::atoi(argv[6])) : 1;
  std::mutex lock;
  std::vector<double> latencies;
  std::atomic<long> total{0};
  std::vector<std::thread> threads;
  // One deadline shared by all threads and fixed before they start, so connecting uses up part of
  // the measured time.
  const auto until = Clock::now() + std::chrono::duration<double>(seconds);
  for (int c = 0; c < connections; ++c) {
    // Capturing by reference works because main joins the threads before these locals go away.
    threads.emplace_back([&] {
      // A context and stream per thread means no connection state is shared.
      asio::io_context own;
      auto ws = open_stream(own, port, cookie);
      const std::string msg(64, 'm');
      beast::flat_buffer buffer;
      std::vector<double> mine;
      long echoed = 0;
      // Checked only between batches, so a batch begun before the deadline is finished and
      // counted.
      while (Clock::now() < until) {
        auto start = Clock::now();
        for (int i = 0; i < batch; ++i) ws->write(asio::buffer(msg));
        for (int i = 0; i < batch; ++i) {
          buffer.clear();
          ws->read(buffer);
        }
        echoed += batch;
        // One sample per batch but `batch` messages per count: with batch 8, ten rounds give 10
        // latencies and 80 echoes.
        mine.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
      }
      total += echoed;
      ws->close(websocket::close_code::normal);
      // Samples are merged once, after the timed loop, so waiting for the lock never shows up in a
      // latency.
      std::lock_guard<std::mutex> hold(lock);
      latencies.insert(latencies.end(), mine.begin(), mine.end());
    });
  }
  for (auto& t : threads) t.join();
  std::sort(latencies.begin(), latencies.end());
  // Needs the sorted vector and truncates the index: with 200 samples, 0.99 * 199 = 197.01 picks
  // index 197, and 0.5 picks 99. No samples gives 0.
  auto pct = [&](double p) { return latencies.empty() ? 0.0 : latencies[static_cast<size_t>(p * (latencies.size() - 1))]; };
  // The rate divides by the requested seconds, not by the time that passed.
  std::cout << "msgs/s: " << static_cast<long>(total / seconds) << " p50_us: " << static_cast<long>(pct(0.5))
            << " p99_us: " << static_cast<long>(pct(0.99)) << std::endl;
}
