#include "shell/server/proxy/tunnel.hpp"

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <array>

namespace pelkrow {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// Sends what is left of `bytes`: straight away while the socket takes it, the
// rest through the runtime. Writing at once saves the trip through the runtime's
// queue (and often a hop to another worker thread) that every completed
// asynchronous write costs, which is most of a tunnel's latency.
asio::awaitable<void> send_all(tcp::socket& to, const char* data, std::size_t size) {
  while (size > 0) {
    boost::system::error_code ec;
    std::size_t n = to.write_some(asio::buffer(data, size), ec);
    if (ec == asio::error::would_block || ec == asio::error::try_again) {
      n = co_await asio::async_write(to, asio::buffer(data, size), asio::use_awaitable);
    } else if (ec) {
      throw boost::system::system_error(ec);
    }
    data += n;
    size -= n;
  }
}

asio::awaitable<void> copy_direction(tcp::socket& from, tcp::socket& to, std::string pending) {
  co_await send_all(to, pending.data(), pending.size());
  pending = std::string();
  std::array<char, kTunnelBufferSize> buf;
  for (;;) {
    boost::system::error_code ec;
    std::size_t n = co_await from.async_read_some(asio::buffer(buf), asio::redirect_error(asio::use_awaitable, ec));
    if (ec == asio::error::eof) {
      boost::system::error_code ignored;
      to.shutdown(tcp::socket::shutdown_send, ignored);
      co_return;
    }
    if (ec) throw boost::system::system_error(ec);
    co_await send_all(to, buf.data(), n);
  }
}

}  // namespace

asio::awaitable<void> tunnel_upgrade(tcp::socket page, std::string to_upstream, tcp::socket upstream,
                                     std::string to_page) {
  using namespace asio::experimental::awaitable_operators;
  try {
    // Writes that would wait report it instead of blocking the worker thread.
    page.non_blocking(true);
    upstream.non_blocking(true);
    // An error in one direction cancels the other.
    co_await (copy_direction(page, upstream, std::move(to_upstream)) &&
              copy_direction(upstream, page, std::move(to_page)));
  } catch (...) {
  }
  boost::system::error_code ignored;
  page.close(ignored);
  upstream.close(ignored);
}

}  // namespace pelkrow
