/*
 * Puts real sockets on both sides of the proxy within the test process. LiveServer runs the proxy
 * on a free loopback port, PageClient sends it requests and blocks for the answers, and an
 * Upstream stands behind it once its url() is given to the bundle's discovery. Upstream's threads
 * and the test share the recorded requests, the upload count and the release flag under one mutex,
 * and a condition variable announces changes. The descriptor helpers at the end look at the whole
 * process, so they see the sockets of client, server and upstream alike.
 */
#pragma once
// Real-socket fixtures: the server on 127.0.0.1:0, a blocking page-side
// client, and a small Beast "Supervisor" upstream that records what it gets.
#include "shell/runtime/runtime.hpp"
#include "shell/server/listener/listener.hpp"
#include "fakes.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <thread>

namespace pelkrow::testing_support {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::ip::tcp;

// The server under test, running on its own runtime.
struct LiveServer {
  Runtime runtime{2, 2};
  StateBundle bundle;
  unsigned short port = 0;

  explicit LiveServer(ConnectionLimits limits = {}) : bundle(0) {
    auto opened = open_loopback_listener(runtime.io());
    // If the listener could not be opened, std::get throws and the fixture is never built.
    auto& listener = std::get<LoopbackListener>(opened);
    port = listener.port;
    // The bundle was built with port 0 because the real one is known only now. Session and policy
    // are made again for it before the server is spawned, since a runtime thread may start serving
    // at once.
    bundle.state->session = make_session_state(port);
    bundle.state->csp = make_csp(port);
    asio::co_spawn(runtime.executor(),
                   serve_proxy(std::move(listener.acceptor), bundle.state, runtime.blocking_pool(), limits),
                   asio::detached);
  }
  // The body runs before any member is destroyed, so the runtime is shut down while the bundle
  // still exists.
  ~LiveServer() { runtime.shutdown(); }

  std::string host() const { return "127.0.0.1:" + std::to_string(port); }
  std::string cookie() const { return bundle.cookie(); }
};

// A blocking HTTP/1.1 client over one connection (kept alive between requests).
struct PageClient {
  asio::io_context io;
  tcp::socket socket{io};
  // Bytes read beyond one answer stay here for the next, so every parsed read on this connection
  // must use this same buffer.
  beast::flat_buffer buffer;

  explicit PageClient(unsigned short port) { socket.connect({asio::ip::make_address("127.0.0.1"), port}); }

  http::response<http::string_body> send(http::request<http::string_body> req) {
    req.prepare_payload();
    http::write(socket, req);
    return read();
  }
  http::response<http::string_body> read(bool head_request = false) {
    http::response_parser<http::string_body> p;
    p.body_limit(boost::none);
    // An answer to HEAD may state a Content-Length with no body behind it. Without the skip the
    // parser would wait for bytes that never come.
    if (head_request) p.skip(true);
    http::read(socket, buffer, p);
    return p.release();
  }
  void write_raw(std::string_view bytes) { asio::write(socket, asio::buffer(bytes)); }
  // True when the server has closed the connection (reads end of stream).
  // Whatever the server still sends first (an answer) is skipped.
  bool closed_by_server() {
    // The reads have no time limit, so call this only when the server is expected to close.
    char c[4096];
    boost::system::error_code ec;
    while (!ec) socket.read_some(asio::buffer(c), ec);
    // A reset counts as closed too: TCP sends one when a socket is closed with input still unread.
    return ec == asio::error::eof || ec == asio::error::connection_reset;
  }
};

// A request from the app's own window.
inline http::request<http::string_body> own_request(const LiveServer& s, http::verb m, std::string target,
                                                    std::string body = {}) {
  // The body length is not set here. PageClient::send() does that, and a caller that writes the
  // request itself must call prepare_payload() first.
  http::request<http::string_body> req{m, target, 11};
  req.set(http::field::host, s.host());
  req.set(http::field::cookie, s.cookie());
  req.body() = std::move(body);
  return req;
}

// What the upstream saw of one request.
struct SeenRequest {
  std::string method, target;
  std::vector<std::pair<std::string, std::string>> headers;
  std::size_t body_bytes = 0;

  std::vector<std::string> values(std::string_view name) const {
    std::vector<std::string> out;
    // Keeps repeated headers in the order they arrived. An absent name gives an empty list.
    for (const auto& [n, v] : headers)
      if (beast::iequals(n, name)) out.push_back(v);
    return out;
  }
};

// A stand-in Supervisor on 127.0.0.1: one thread per connection. Routes:
//   events upgrade  -> WebSocket choosing pelkrow.v1; echoes "echo:<msg>"; "bye" makes it close
//   /api/v1/missing -> 404 JSON;  /api/v1/denied -> 401 JSON
//   /api/v1/slow    -> chunked answer: "first;" then waits for release_slow(), then "second"
//   anything else   -> 200 JSON {"bytes":N} after reading (and counting) the whole body
class Upstream {
 public:
  Upstream() {
    acceptor_.open(tcp::v4());
    acceptor_.bind({asio::ip::make_address("127.0.0.1"), 0});
    acceptor_.listen();
    port_ = acceptor_.local_endpoint().port();
    // Started last, when every member exists and the socket is listening. A client may connect to
    // url() even before the first accept().
    accept_thread_ = std::thread([this] { accept_loop(); });
  }
  ~Upstream() { stop(); }

  unsigned short port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Closes the listener and every connection at once, like a killed process.
  void stop() {
    {
      // accept_loop() takes the same lock before it registers a socket. A connection is therefore
      // either in the list and shut down here, or it meets stopped_ and is dropped. A second call,
      // such as the destructor's after an explicit stop(), returns early.
      std::lock_guard<std::mutex> hold(lock_);
      if (stopped_) return;
      stopped_ = true;
      // shutdown() wakes the threads blocked in accept() and read() on these sockets.
      ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
      boost::system::error_code ignored;
      for (auto& s : sockets_) s.shutdown(tcp::socket::shutdown_both, ignored);
      // Frees a worker waiting in serve_slow(), which the join below would otherwise wait for
      // without end.
      slow_released_ = true;
    }
    changed_.notify_all();
    // The accept thread goes first because it alone adds workers. The lock is already released, as
    // the threads being joined may need it to finish.
    if (accept_thread_.joinable()) accept_thread_.join();
    for (auto& t : workers_) t.join();
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    // Closed only after the joins, because the workers use these sockets through pointers.
    for (auto& s : sockets_) s.close(ignored);
  }

  std::vector<SeenRequest> seen() {
    std::lock_guard<std::mutex> hold(lock_);
    return seen_;
  }
  // Waits until the upstream has received at least `n` body bytes of the current upload.
  bool wait_for_body_bytes(std::size_t n) {
    std::unique_lock<std::mutex> hold(lock_);
    // Gives up with false after ten seconds. The count belongs to the request most recently begun
    // on any connection, so this suits one upload at a time.
    return changed_.wait_for(hold, std::chrono::seconds(10), [&] { return upload_bytes_ >= n; });
  }
  void release_slow() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      // The flag stays set, so later requests for the slow answer no longer pause.
      slow_released_ = true;
    }
    changed_.notify_all();
  }

 private:
  void accept_loop() {
    for (;;) {
      tcp::socket socket(io_);
      boost::system::error_code ec;
      acceptor_.accept(socket, ec);
      if (ec) return;
      std::lock_guard<std::mutex> hold(lock_);
      if (stopped_) return;
      // A std::list does not move its elements as it grows, so the pointer given to the worker
      // stays valid.
      auto* owned = &sockets_.emplace_back(std::move(socket));
      workers_.emplace_back([this, owned] { serve(*owned); });
    }
  }

  void record(SeenRequest r) {
    std::lock_guard<std::mutex> hold(lock_);
    seen_.push_back(std::move(r));
  }

  void serve(tcp::socket& socket) {
    // A client that hangs up, or stop() shutting the socket down, makes a read or write throw.
    // That ends this connection quietly; an exception leaving the thread would end the whole
    // process.
    try {
      beast::flat_buffer buffer;
      for (;;) {
        // Each message needs a fresh parser, while the buffer outside the loop keeps bytes already
        // read of the next one. buffer_body hands the body over in pieces, so progress can be
        // published during a long upload.
        http::request_parser<http::buffer_body> parser;
        parser.body_limit(boost::none);
        http::read_header(socket, buffer, parser);
        auto& req = parser.get();
        SeenRequest seen{std::string(req.method_string()), std::string(req.target()), {}, 0};
        for (const auto& f : req) seen.headers.emplace_back(f.name_string(), f.value());

        if (websocket::is_upgrade(req)) {
          record(seen);
          serve_websocket(socket, buffer, parser.release());
          return;
        }
        {
          std::lock_guard<std::mutex> hold(lock_);
          upload_bytes_ = 0;
        }
        char chunk[65536];
        while (!parser.is_done()) {
          req.body().data = chunk;
          req.body().size = sizeof chunk;
          boost::system::error_code ec;
          http::read(socket, buffer, parser, ec);
          // need_buffer only says that the chunk filled up before the body ended; the next turn
          // offers it again.
          if (ec && ec != http::error::need_buffer) throw boost::system::system_error(ec);
          // After the read, size holds the room left over. A body of 70000 bytes fills the first
          // chunk (65536 - 0), then leaves 61072 free in the second, adding 4464.
          seen.body_bytes += sizeof chunk - req.body().size;
          {
            std::lock_guard<std::mutex> hold(lock_);
            upload_bytes_ = seen.body_bytes;
          }
          changed_.notify_all();
        }
        // Recorded before the answer is written, so a test that has the answer will find the
        // request in seen().
        record(seen);

        if (seen.target == "/api/v1/slow") {
          serve_slow(socket);
          continue;
        }
        http::response<http::string_body> res{http::status::ok, 11};
        res.set(http::field::content_type, "application/json");
        res.set("x-upstream", "yes");
        if (seen.target == "/api/v1/missing") {
          res.result(http::status::not_found);
          res.body() = R"({"error":"not_found","message":"No such task","details":{"id":"t1"}})";
        } else if (seen.target == "/api/v1/denied") {
          res.result(http::status::unauthorized);
          res.set(http::field::www_authenticate, "Bearer");
          res.body() = R"({"error":"unauthorized","message":"Bad token"})";
        } else if (seen.target == "/api/v1/artifact") {
          res.set(http::field::content_type, "text/html");
          res.set("content-security-policy", "default-src 'none'");
          res.body() = "<script>alert(1)</script>";
        } else {
          res.body() = "{\"bytes\":" + std::to_string(seen.body_bytes) + "}";
        }
        res.keep_alive(req.keep_alive());
        res.prepare_payload();
        http::write(socket, res);
        if (!res.keep_alive()) return;
      }
    } catch (...) {
    }
  }

  void serve_slow(tcp::socket& socket) {
    // Written by hand so that the first chunk leaves on its own before the wait. Each "6" is the
    // byte count of the text after it, and the zero chunk sent later ends the body.
    asio::write(socket, asio::buffer(std::string_view(
                            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n"
                            "6\r\nfirst;\r\n")));
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [&] { return slow_released_; });
    // Released before writing, so a slow reader cannot hold up the other threads or stop().
    hold.unlock();
    asio::write(socket, asio::buffer(std::string_view("6\r\nsecond\r\n0\r\n\r\n")));
  }

  void serve_websocket(tcp::socket& socket, beast::flat_buffer&, http::request<http::buffer_body> req) {
    websocket::stream<tcp::socket&> ws(socket);
    ws.set_option(websocket::stream_base::decorator([](websocket::response_type& res) {
      // Chosen whatever the client offered.
      res.set(http::field::sec_websocket_protocol, "pelkrow.v1");
    }));
    http::request<http::empty_body> head(std::move(req.base()));
    ws.accept(head);
    for (;;) {
      beast::flat_buffer msg;
      // Throws when the other side closes or the socket is shut down, which leaves the loop
      // through the catch in serve().
      ws.read(msg);
      std::string text = beast::buffers_to_string(msg.data());
      if (text == "bye") {
        ws.close(websocket::close_code::normal);
        return;
      }
      ws.text(true);
      ws.write(asio::buffer("echo:" + text));
    }
  }

  asio::io_context io_;
  // The acceptor and the sockets use io_, so it is declared first and destroyed last. It is never
  // run, as all calls here are blocking ones.
  tcp::acceptor acceptor_{io_};
  unsigned short port_ = 0;
  std::thread accept_thread_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::list<tcp::socket> sockets_;
  std::vector<std::thread> workers_;
  std::vector<SeenRequest> seen_;
  std::size_t upload_bytes_ = 0;
  bool slow_released_ = false;
  bool stopped_ = false;
};

// This process's IPv4 sockets whose local (or, with `peer`, remote) port is `port`.
inline std::vector<int> sockets_on_port(unsigned short port, bool peer = false) {
  std::vector<int> found;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (const dirent* entry = ::readdir(d)) {
      if (entry->d_name[0] == '.') continue;
      const int fd = std::atoi(entry->d_name);
      sockaddr_in address{};
      socklen_t size = sizeof address;
      // An accepted socket shares the listener's local port, while a client's end has it as the
      // remote port. The default therefore finds the server's side, and `peer` the client ends
      // within this process. Files and pipes fail the call and are passed over.
      const int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size)
                          : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
      if (rc == 0 && address.sin_family == AF_INET && ntohs(address.sin_port) == port) found.push_back(fd);
    }
    ::closedir(d);
  }
  return found;
}

// Open descriptors of this process.
inline int open_descriptors() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (::readdir(d)) ++n;
    ::closedir(d);
  }
  return n;
}

}  // namespace pelkrow::testing_support
