/*
 * Runs a tiny HTTP listener on one background thread that drives one io_context. The accept loop
 * starts a separate coroutine per connection, which reads a head, records it, asks the handler for
 * a reply and plays that reply out. The record list is shared with the test's threads, so it is
 * accessed under the mutex, and a condition variable wakes waiting tests. Destruction stops the
 * context and joins the thread before the shared state goes away.
 */
#include "shell/tray/tests/fixture_supervisor.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <fstream>
#include <random>
#include <unistd.h>

namespace pelkrow::test {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
// Errors come back as the first tuple element instead of being thrown.
constexpr auto tuple_awaitable = asio::as_tuple(asio::use_awaitable);

// The io_context is declared before the acceptor because the acceptor is constructed from it.
struct FixtureSupervisor::Impl {
  explicit Impl(Handler h) : handler(std::move(h)), acceptor(io) {}

  Handler handler;
  asio::io_context io;
  tcp::acceptor acceptor;
  std::thread thread;
  mutable std::mutex mutex;
  mutable std::condition_variable arrived;
  std::vector<RecordedRequest> requests;

  asio::awaitable<void> accept_loop() {
    for (;;) {
      auto [ec, socket] = co_await acceptor.async_accept(tuple_awaitable);
      if (ec) co_return;
      // Spawned rather than awaited, so a connection held open does not keep the next one from
      // being accepted.
      asio::co_spawn(io, serve(std::move(socket)), asio::detached);
    }
  }

  // Waits until the client goes away.
  static asio::awaitable<void> hold(tcp::socket& socket) {
    char scratch[256];
    for (;;) {
      auto [ec, n] = co_await socket.async_read_some(asio::buffer(scratch), tuple_awaitable);
      if (ec) co_return;
    }
  }

  asio::awaitable<void> serve(tcp::socket socket) {
    std::string head;
    // A head above 65536 bytes, or a client that leaves early, ends in an error and is not
    // recorded.
    auto [ec, n] = co_await asio::async_read_until(socket, asio::dynamic_buffer(head, 65536),
                                                   "\r\n\r\n", tuple_awaitable);
    if (ec) co_return;
    RecordedRequest request;
    // The read may fetch bytes past the blank line; n counts up to and including it.
    request.raw = head.substr(0, n);
    auto first_space = request.raw.find(' ');
    auto second_space = request.raw.find(' ', first_space + 1);
    request.method = request.raw.substr(0, first_space);
    // For "GET /api/v1/workers HTTP/1.1" the spaces are at 3 and 19, so the target is the 15
    // characters from index 4.
    request.target = request.raw.substr(first_space + 1, second_space - first_space - 1);
    {
      // Recorded before the handler runs, so requests that get no answer are counted as well. The
      // block releases the lock before the coroutine can suspend.
      std::lock_guard lock(mutex);
      requests.push_back(request);
    }
    arrived.notify_all();

    // Runs on the io thread; a handler that blocks stalls the other connections too.
    const Reply reply = handler(request);
    std::string out;
    switch (reply.mode) {
      case Reply::Mode::Silent:
        co_await hold(socket);
        co_return;
      case Reply::Mode::Answer:
        out = "HTTP/1.1 " + std::to_string(reply.status) +
              " Fixture\r\ncontent-type: application/json\r\ncontent-length: " +
              std::to_string(reply.body.size()) + "\r\nconnection: close\r\n\r\n" + reply.body;
        break;
      case Reply::Mode::StallBody:
        // Promises 100 bytes and delivers 11, so the client keeps waiting for the rest.
        out = "HTTP/1.1 200 OK\r\ncontent-length: 100\r\n\r\n{\"partial\":";
        break;
      case Reply::Mode::Flood:
        out = "HTTP/1.1 200 OK\r\ncontent-length: 2097152\r\n\r\n" + std::string(2097152, 'x');
        break;
    }
    // The result is dropped because a client may hang up in the middle of a flood.
    co_await asio::async_write(socket, asio::buffer(out), tuple_awaitable);
    // Returns before the shutdown below, which would show the client an end of stream instead of a
    // stall.
    if (reply.mode == Reply::Mode::StallBody) {
      co_await hold(socket);
      co_return;
    }
    boost::system::error_code ignored;
    // Closes the sending side only, then waits for the client to finish, since closing a socket
    // with unread input can reset the connection and lose the answer.
    socket.shutdown(tcp::socket::shutdown_send, ignored);
    co_await hold(socket);
  }
};

// Port 0 lets the system choose a free port, which is read back after binding. Listening begins
// before the constructor returns, so clients can connect at once. The accept loop is spawned
// before the thread starts because run() returns as soon as it has no work.
FixtureSupervisor::FixtureSupervisor(Handler handler)
    : impl_(std::make_unique<Impl>(std::move(handler))) {
  tcp::endpoint at(asio::ip::make_address("127.0.0.1"), 0);
  impl_->acceptor.open(at.protocol());
  impl_->acceptor.bind(at);
  impl_->acceptor.listen();
  port_ = impl_->acceptor.local_endpoint().port();
  asio::co_spawn(impl_->io, impl_->accept_loop(), asio::detached);
  impl_->thread = std::thread([this] { impl_->io.run(); });
}

// The lookup uses the target as sent, so a query string is part of the key.
FixtureSupervisor::FixtureSupervisor(std::map<std::string, Reply> routes)
    : FixtureSupervisor([routes = std::move(routes)](const RecordedRequest& request) {
        auto it = routes.find(request.target);
        if (it == routes.end())
          return Reply::json(404, R"({"error":"not_found","message":"No such route"})");
        return it->second;
      }) {}

FixtureSupervisor::~FixtureSupervisor() {
  impl_->io.stop();
  impl_->thread.join();
}

std::vector<RecordedRequest> FixtureSupervisor::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

std::vector<std::string> FixtureSupervisor::targets() const {
  std::vector<std::string> out;
  for (const auto& r : requests()) out.push_back(r.method + " " + r.target);
  return out;
}

// The count covers requests since construction, not since this call. Returns at once if enough
// have arrived, and false on timeout.
bool FixtureSupervisor::wait_for_requests(std::size_t count,
                                          std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->arrived.wait_for(lock, timeout,
                                 [&] { return impl_->requests.size() >= count; });
}

FixtureHome::FixtureHome() {
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() /
          ("pelkrow-tray-test-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

// The error code overload keeps a failed removal from throwing out of the destructor.
FixtureHome::~FixtureHome() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// The url is written without JSON escaping, so it must not contain quotes or backslashes. Both
// streams are temporaries that close at the end of their statements, so the files are complete on
// return.
void FixtureHome::announce(const std::string& url, const std::string& token) {
  std::ofstream(path_ / "supervisor.json")
      << R"({"url":")" << url << R"(","pid":)" << ::getpid() << R"(,"version":"0.0.0-test"})";
  std::ofstream(path_ / "token") << token << "\n";
}

// The system may hand the number out again later, so ask for it shortly before use.
std::uint16_t closed_port() {
  asio::io_context io;
  tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  return acceptor.local_endpoint().port();  // closed again when the acceptor goes
}

}  // namespace pelkrow::test
