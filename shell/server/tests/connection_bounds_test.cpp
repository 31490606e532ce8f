// Bad and hostile input over real sockets: oversized and slow heads, quiet
// connections, HEAD answers, ambiguous heads, Supervisor waits that must not
// block other shell work, and descriptors no child may inherit.
#include "live_server.hpp"
#include "stderr_capture.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <chrono>
#include <future>
#include <sstream>

namespace pelkrow {
namespace {

using namespace testing_support;
using namespace std::chrono_literals;

// Waits until the server closes `socket` (end of stream or reset), skipping
// whatever it sends first. False when it is still open after `limit`.
bool closed_within(tcp::socket& socket, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  char scratch[4096];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left <= 0ms) return false;
    pollfd p{socket.native_handle(), POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t n = ::recv(socket.native_handle(), scratch, sizeof scratch, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
  }
}

bool readable_within(tcp::socket& socket, std::chrono::milliseconds limit) {
  pollfd p{socket.native_handle(), POLLIN, 0};
  return ::poll(&p, 1, static_cast<int>(limit.count())) == 1;
}

TEST(ConnectionBounds, OversizedHeadsGet431AndTheServerGoesOn) {
  LiveServer server;
  PageClient steady(server.port);
  const std::string start = "GET / HTTP/1.1\r\nHost: " + server.host() + "\r\n";
  std::string many_headers;
  for (int i = 0; i < 3000; ++i) many_headers += "x-h" + std::to_string(i) + ": " + std::string(20, 'v') + "\r\n";
  for (const std::string& extra : {
           "x-big: " + std::string(65534, 'a') + "\r\n",  // one field value past the HTTP layer's own limit
           std::string(65536, 'n') + ": v\r\n",           // one field name past it
           many_headers,                                   // many small ones adding up
       }) {
    SCOPED_TRACE(extra.substr(0, 20));
    PageClient bad(server.port);
    bad.write_raw(start + extra + "\r\n");
    auto answer = bad.read();
    EXPECT_EQ(answer.result_int(), 431);
    EXPECT_EQ(answer[http::field::connection], "close");
    EXPECT_TRUE(closed_within(bad.socket, 5000ms));
  }
  // A head just under the bound is an ordinary request.
  PageClient fits(server.port);
  auto near_limit = own_request(server, http::verb::get, "/");
  near_limit.set("x-pad", std::string(60000, 'p'));
  EXPECT_EQ(fits.send(near_limit).result_int(), 200);
  EXPECT_EQ(steady.send(own_request(server, http::verb::get, "/")).result_int(), 200);
}

TEST(ConnectionBounds, AnInternalErrorEndsOnlyItsExchangeWithOneLogLine) {
  LiveServer server;
  server.bundle.state->discover = []() -> std::optional<SupervisorEndpoint> {
    throw std::runtime_error("the discovery file vanished");
  };
  StderrCapture capture;
  PageClient page(server.port);
  page.write_raw("GET /api/v1/tasks HTTP/1.1\r\nHost: " + server.host() + "\r\nCookie: " + server.cookie() +
                 "\r\n\r\n");
  EXPECT_TRUE(closed_within(page.socket, 5000ms));
  PageClient next(server.port);
  EXPECT_EQ(next.send(own_request(server, http::verb::get, "/")).result_int(), 200);
  EXPECT_EQ(capture.finish(), "[pelkrow-desktop] connection ended by an internal error: the discovery file vanished\n");
}

TEST(ConnectionBounds, SlowHeadsAndQuietConnectionsAreClosed) {
  ConnectionLimits limits;
  limits.head_time = 300ms;
  limits.idle_time = 800ms;
  LiveServer server(limits);

  // A head that never ends, one that trickles in a byte at a time, and a
  // kept-alive connection left quiet after one answer.
  PageClient stalled(server.port);
  stalled.write_raw("GET / HTTP/1.1\r\nHost: 127");
  PageClient trickle(server.port);
  PageClient quiet(server.port);
  EXPECT_EQ(quiet.send(own_request(server, http::verb::get, "/")).result_int(), 200);
  const auto began = std::chrono::steady_clock::now();
  // Ten seconds of bytes at the least, so a loaded machine's late cut still comes long before
  // the last one.
  for (char c : "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nx-slow: " + std::string(170, '1')) {
    boost::system::error_code ec;
    asio::write(trickle.socket, asio::buffer(&c, 1), ec);
    if (ec) break;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(closed_within(stalled.socket, 10000ms));
  EXPECT_TRUE(closed_within(trickle.socket, 10000ms));
  // The trickle was cut by the head bound, long before its last byte.
  EXPECT_LT(std::chrono::steady_clock::now() - began, 6000ms);
  EXPECT_TRUE(closed_within(quiet.socket, 5000ms));

  // A connection that keeps asking is never idle for long: it stays open past the idle bound.
  // Short gaps leave a loaded machine's late wake-ups room within the bound.
  PageClient busy(server.port);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(busy.send(own_request(server, http::verb::get, "/")).result_int(), 200);
    std::this_thread::sleep_for(100ms);
  }
}

// A connection that has sent nothing is held to the idle bound, not the head
// bound: open past the one, closed after the other (both short for the test;
// a busy machine can only make the close later).
TEST(ConnectionBounds, AQuietConnectionLastsTheIdleBoundNotTheHeadBound) {
  LiveServer server(ConnectionLimits{.head_time = 200ms, .idle_time = 1500ms});
  for (bool after_an_answer : {false, true}) {
    SCOPED_TRACE(after_an_answer ? "after an answer" : "from the start");
    PageClient quiet(server.port);
    if (after_an_answer) {
      EXPECT_EQ(quiet.send(own_request(server, http::verb::get, "/")).result_int(), 200);
    }
    EXPECT_FALSE(readable_within(quiet.socket, 800ms));  // four head bounds on
    EXPECT_TRUE(closed_within(quiet.socket, 10000ms));
  }
}

// After an answer the connection waits under the long idle bound; a head that
// then begins must still be held to the short head bound.
TEST(ConnectionBounds, AHeadBegunOnAKeptAliveConnectionIsBoundToo) {
  LiveServer server(ConnectionLimits{.head_time = 300ms, .idle_time = 20s});
  PageClient page(server.port);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(page.send(own_request(server, http::verb::get, "/")).result_int(), 200);
  page.write_raw("GET / HTTP/1.1\r\nHost: 127");
  EXPECT_TRUE(closed_within(page.socket, 5000ms));
}

// A crowd of its own (a forked process, gone with the test and holding none of
// the runner's pipes) with one connection to `port` for each entry of `slots`,
// each of which sends `first` as soon as it is connected. One byte on `ready`
// tells that every connection the server could take has sent. The child makes
// system calls only: the server's threads may hold the allocator's lock at the
// fork.
pid_t start_crowd(unsigned short port, std::vector<pollfd>& slots, std::string_view first, const rlimit& limit,
                  int ready) {
  const pid_t crowd = ::fork();
  if (crowd != 0) return crowd;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, 1);
  ::dup2(null, 2);
  ::dup2(ready, 3);
  ::syscall(SYS_close_range, 4u, ~0u, 0u);
  ::setrlimit(RLIMIT_NOFILE, &limit);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::size_t sending = first.empty() ? 0 : slots.size();
  // Sends on every connected slot; one that has sent leaves the poll set (a
  // negative descriptor is skipped).
  const auto send_first = [&](int wait_ms) {
    if (sending == 0 || ::poll(slots.data(), slots.size(), wait_ms) <= 0) return;
    for (auto& slot : slots) {
      if (slot.fd < 0 || !slot.revents) continue;
      ::send(slot.fd, first.data(), first.size(), MSG_NOSIGNAL);
      slot.fd = -slot.fd - 1;
      --sending;
    }
  };
  for (auto& slot : slots) slot.fd = -1;
  // A few at a time: a burst of handshakes beyond the backlog is answered with
  // SYN cookies, and a quiet connection whose last handshake packet is then
  // dropped never reaches the server.
  const timespec breath{0, 5'000'000};
  for (std::size_t i = 0; i < slots.size(); ++i) {
    slots[i] = {::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0), POLLOUT, 0};
    ::connect(slots[i].fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
    if (i % 16 == 15) {
      ::nanosleep(&breath, nullptr);
      send_first(0);
    }
  }
  send_first(200);
  // Those still connecting are past the accept backlog: the server cannot take them yet.
  ::write(3, "r", 1);
  while (sending > 0) send_first(-1);
  ::pause();
  ::_exit(0);
}

// More connections than the process has descriptors for, quiet ones or ones
// that have begun a head and stopped: the window's own connection is still
// accepted and answered, at once rather than at the head bound; a request
// already being answered is never the one closed; the shortage is told once.
TEST(ConnectionBounds, OutOfDescriptorsTheWindowsConnectionIsStillServed) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' runtime opens files of its own (its memory map, for the vptr
  // check) and reports falsely in a process that has no descriptor left.
  GTEST_SKIP() << "needs a process without a sanitizer runtime";
#endif
  struct Case {
    const char* crowd;
    std::string first;  // what each crowd connection sends
  };
  for (const Case& c : {Case{"quiet", ""}, Case{"one byte each", "G"}}) {
    SCOPED_TRACE(c.crowd);
    // A head bound far beyond the window's patience: only the crowd handling can let it in.
    LiveServer server(ConnectionLimits{.head_time = 300s, .idle_time = 300s});
    std::promise<void> release;
    server.bundle.control->start_gate = release.get_future().share();
    // The window's slow request, in progress before the crowd comes: a Supervisor start.
    PageClient starting(server.port);
    auto start_request = own_request(server, http::verb::post, "/__pelkrow/shell/supervisor/start");
    start_request.prepare_payload();
    http::write(starting.socket, start_request);
    const auto held_by_start = [&] {
      const bool free = server.bundle.control->lock.try_lock();
      if (free) server.bundle.control->lock.unlock();
      return !free;
    };
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!held_by_start() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(held_by_start());

    // Plain blocking calls with time limits: asio's own would wait without end.
    const int window = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);  // taken while there are some
    ASSERT_GE(window, 0);
    const timeval patience{30, 0};
    ::setsockopt(window, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    ::setsockopt(window, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);  // connect too
    // More than the server has descriptors for, and more than its accept backlog on top.
    std::vector<pollfd> crowd_slots(static_cast<std::size_t>(1024 + 128 + 64 - open_descriptors()));
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_GE(saved.rlim_max, 1024u);
    rlimit low = saved;
    low.rlim_cur = 1024;  // a common desktop default, which the server here does not raise
    StderrCapture capture;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const pid_t crowd = start_crowd(server.port, crowd_slots, c.first, saved, ready[1]);
    ::close(ready[1]);
    pollfd crowd_ready{ready[0], POLLIN, 0};
    EXPECT_EQ(::poll(&crowd_ready, 1, 20000), 1);
    ::close(ready[0]);
    // Until the server has taken every descriptor it may.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (open_descriptors() < static_cast<int>(low.rlim_cur) - 2 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(20ms);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server.port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(window, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
      auto request = own_request(server, http::verb::get, "/");
      request.prepare_payload();
      std::ostringstream text;
      text << request;
      const std::string bytes = text.str();
      if (::send(window, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
        char buf[4096];
        ssize_t n;
        while (answer.find("\r\n\r\n") == std::string::npos && (n = ::recv(window, buf, sizeof buf, 0)) > 0)
          answer.append(buf, static_cast<std::size_t>(n));
      }
    }
    ::close(window);
    if (crowd > 0) {
      ::kill(crowd, SIGKILL);
      int status = 0;
      ::waitpid(crowd, &status, 0);
    }
    ::setrlimit(RLIMIT_NOFILE, &saved);
    release.set_value();
    boost::system::error_code start_error;
    http::response<http::string_body> started;
    http::read(starting.socket, starting.buffer, started, start_error);
    const std::string log = capture.finish();
    ASSERT_GT(crowd, 0);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer;
    EXPECT_FALSE(start_error) << start_error.message();
    EXPECT_EQ(started.result_int(), 202);
    EXPECT_EQ(log,
              "[pelkrow-desktop] accept failed: Too many open files; closing the connections waiting longest for a "
              "request\n");
  }
}

TEST(ConnectionBounds, TheServersOwnAnswersToHeadCarryNoBody) {
  LiveServer server;
  PageClient page(server.port);
  struct Case {
    std::string target;
    std::string host;
    bool cookie;
    int status;
  };
  const std::vector<Case> cases = {
      {"/", server.host(), false, 401},
      {"/api/v1/tasks", "evil.test", true, 403},
      {"/__pelkrow/shell/nothing", server.host(), true, 404},
      {"/__pelkrow/shell/supervisor", server.host(), true, 405},
      {"/api/v1/tasks", server.host(), true, 503},
      {"/", server.host(), true, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    http::request<http::string_body> req{http::verb::head, c.target, 11};
    req.set(http::field::host, c.host);
    if (c.cookie) req.set(http::field::cookie, server.cookie());
    http::write(page.socket, req);
    auto answer = page.read(/*head_request=*/true);
    EXPECT_EQ(answer.result_int(), c.status);
    EXPECT_NE(answer[http::field::content_length], "0");  // the length a GET would get
    // Any body bytes would now stand where the next answer's status line should be.
    auto next = page.send(own_request(server, http::verb::get, "/assets/app.js"));
    EXPECT_EQ(next.result_int(), 200);
    EXPECT_EQ(next.body(), "console.log(1)");
  }
}

TEST(ConnectionBounds, MoreThanOneHostIsABadRequest) {
  LiveServer server;
  for (const std::string target : {"/", "/api/v1/tasks", "/__pelkrow/session?nonce=1"}) {
    SCOPED_TRACE(target);
    PageClient page(server.port);
    page.write_raw("GET " + target + " HTTP/1.1\r\nHost: " + server.host() + "\r\nHost: evil.test\r\nCookie: " +
                   server.cookie() + "\r\n\r\n");
    auto answer = page.read();
    EXPECT_EQ(answer.result_int(), 400);
    EXPECT_EQ(answer.body(), R"({"error":"bad_request","message":"Bad request: more than one Host header"})");
    EXPECT_TRUE(closed_within(page.socket, 5000ms));
  }
  PageClient page(server.port);
  auto absolute = own_request(server, http::verb::get, "http://evil.test/api/v1/tasks");
  EXPECT_EQ(page.send(absolute).result_int(), 403);
}

TEST(ConnectionBounds, WaitsForTheSupervisorLockLeaveTheBlockingPoolFree) {
  LiveServer server;  // two blocking threads
  std::promise<void> release;
  server.bundle.control->start_gate = release.get_future().share();
  server.bundle.notifier->outcome = {NotifyKind::Shown, ""};

  // A start that hangs, and more status and start requests queued behind its lock.
  std::list<PageClient> waiting;
  for (int i = 0; i < 6; ++i) {
    auto& page = waiting.emplace_back(server.port);
    auto req = own_request(server, i % 2 ? http::verb::get : http::verb::post,
                           i % 2 ? "/__pelkrow/shell/supervisor" : "/__pelkrow/shell/supervisor/start");
    req.prepare_payload();
    http::write(page.socket, req);
  }
  std::this_thread::sleep_for(100ms);

  PageClient notify(server.port);
  auto req = own_request(server, http::verb::post, "/__pelkrow/shell/notify", R"({"title":"t","body":"b"})");
  req.prepare_payload();
  http::write(notify.socket, req);
  const bool answered = readable_within(notify.socket, 5000ms);
  release.set_value();
  ASSERT_TRUE(answered);
  EXPECT_EQ(notify.read().result_int(), 200);
  for (auto& page : waiting) EXPECT_LT(page.read().result_int(), 300);
}

// Every descriptor of the server (listener and accepted connections) is
// close-on-exec: found by their local port, the server's own.
TEST(ConnectionBounds, ServerSocketsAreCloseOnExec) {
  LiveServer server;
  PageClient a(server.port), b(server.port);
  EXPECT_EQ(a.send(own_request(server, http::verb::get, "/")).result_int(), 200);
  EXPECT_EQ(b.send(own_request(server, http::verb::get, "/")).result_int(), 200);
  const auto found = sockets_on_port(server.port);
  for (int fd : found) EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC) << "descriptor " << fd;
  EXPECT_EQ(found.size(), 3u);  // the listener and two connections
}

}  // namespace
}  // namespace pelkrow
