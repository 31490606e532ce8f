// pelkrow-bench-upstream [threads]: a small stand-in Supervisor for the benches.
// Prints "port: N". GET /api/v1/health -> {"ok":true} (keep-alive); a WebSocket
// upgrade on /api/v1/events echoes every message.
#include <boost/asio.hpp>
#include <boost/beast.hpp>

#include <iostream>
#include <thread>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using asio::ip::tcp;

// Takes the stream and request by value so that they live in the coroutine frame. The loop has no
// exit of its own: a close or error throws out of a read or write and ends in session's catch.
asio::awaitable<void> echo(websocket::stream<tcp::socket> ws, http::request<http::string_body> req) {
  ws.set_option(websocket::stream_base::decorator([](websocket::response_type& res) {
    res.set(http::field::sec_websocket_protocol, "pelkrow.v1");
  }));
  // session has already read the upgrade request off the socket, so it is handed over here rather
  // than read again.
  co_await ws.async_accept(req, asio::use_awaitable);
  beast::flat_buffer buffer;
  for (;;) {
    // Reads append to the buffer; without clearing it, each echo would repeat the earlier
    // messages.
    buffer.clear();
    co_await ws.async_read(buffer, asio::use_awaitable);
    // Answers in the type received, text for text and binary for binary.
    ws.text(ws.got_text());
    co_await ws.async_write(buffer.data(), asio::use_awaitable);
  }
}

asio::awaitable<void> session(tcp::socket socket) {
  try {
    socket.set_option(tcp::no_delay(true));
    // Lives across requests because a read may take in bytes of the next one, which the following
    // turn then parses.
    beast::flat_buffer buffer;
    for (;;) {
      http::request<http::string_body> req;
      co_await http::async_read(socket, buffer, req, asio::use_awaitable);
      if (websocket::is_upgrade(req)) {
        // The socket moves into the WebSocket stream, so this coroutine must not touch it
        // afterwards and returns.
        co_await echo(websocket::stream<tcp::socket>(std::move(socket)), std::move(req));
        co_return;
      }
      http::response<http::string_body> res{http::status::ok, req.version()};
      res.set(http::field::content_type, "application/json");
      res.body() = R"({"ok":true})";
      res.keep_alive(req.keep_alive());
      // Comes after the body is set, since it derives Content-Length from it.
      res.prepare_payload();
      co_await http::async_write(socket, res, asio::use_awaitable);
      if (!res.keep_alive()) break;
    }
    socket.shutdown(tcp::socket::shutdown_send);
  } catch (...) {
  }
}

asio::awaitable<void> listen(tcp::acceptor& acceptor) {
  for (;;) {
    // Each connection gets its own strand, so its handlers never overlap even with several threads
    // in io.run.
    tcp::socket socket = co_await acceptor.async_accept(asio::make_strand(acceptor.get_executor()), asio::use_awaitable);
    // Fetched before the call below, because argument order is unspecified and the move could
    // otherwise come first.
    auto ex = socket.get_executor();
    asio::co_spawn(ex, session(std::move(socket)), asio::detached);
  }
}

int main(int argc, char** argv) {
  int threads = argc > 1 ? std::atoi(argv[1]) : 4;
  asio::io_context io(threads);
  tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
  acceptor.listen(1024);
  std::cout << "port: " << acceptor.local_endpoint().port() << std::endl;
  asio::co_spawn(io, listen(acceptor), asio::detached);
  std::vector<std::thread> pool;
  // Starts at 1 because the main thread also runs the context: 4 threads means 3 here plus main.
  for (int i = 1; i < threads; ++i) pool.emplace_back([&] { io.run(); });
  io.run();
}
