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

asio::awaitable<void> copy_direction(tcp::socket& from, tcp::socket& to, std::string pending) {
  if (!pending.empty()) co_await asio::async_write(to, asio::buffer(pending), asio::use_awaitable);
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
    co_await asio::async_write(to, asio::buffer(buf.data(), n), asio::use_awaitable);
  }
}

}  // namespace

asio::awaitable<void> tunnel_upgrade(tcp::socket page, std::string to_upstream, tcp::socket upstream,
                                     std::string to_page) {
  using namespace asio::experimental::awaitable_operators;
  try {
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
