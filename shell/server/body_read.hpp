#pragma once
// Reads the next piece of a message body into the parser's buffer_body.
//
// Beast's read_some keeps waiting after a chunk's data has been parsed until
// the next chunk header arrives, which would hold back a streamed answer (an
// event-by-event chunked body). This reads the socket only while the parser
// has delivered nothing, so every piece goes on as soon as it has arrived.
#include "shell/server/http_types.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace pelkrow {

inline constexpr std::size_t kSocketReadSize = 8192;

// The caller has pointed body().data/size at its buffer. On success, body().size
// has shrunk by the bytes delivered (possibly none when the message is done).
template <bool isRequest>
boost::asio::awaitable<boost::system::error_code> read_body_piece(
    boost::asio::ip::tcp::socket& socket, boost::beast::flat_buffer& buffer,
    http::parser<isRequest, http::buffer_body>& parser) {
  const std::size_t room = parser.get().body().size;
  for (;;) {
    if (parser.is_done()) co_return boost::system::error_code{};
    if (buffer.size() > 0) {
      boost::system::error_code ec;
      std::size_t used = parser.put(buffer.data(), ec);
      buffer.consume(used);
      const bool delivered = parser.get().body().size != room;
      if (ec == http::error::need_buffer) co_return boost::system::error_code{};
      if (ec && ec != http::error::need_more) co_return ec;
      if (delivered || parser.is_done()) co_return boost::system::error_code{};
      if (!ec && used > 0) continue;  // framing parsed; more may be in the buffer
    }
    boost::system::error_code ec;
    std::size_t n = co_await socket.async_read_some(buffer.prepare(kSocketReadSize),
                                                    boost::asio::redirect_error(boost::asio::use_awaitable, ec));
    if (ec == boost::asio::error::eof) {
      // The end of a body framed by the close of the connection; otherwise a cut-off message.
      boost::system::error_code eof_ec;
      parser.put_eof(eof_ec);
      co_return eof_ec;
    }
    if (ec) co_return ec;
    buffer.commit(n);
  }
}

}  // namespace pelkrow
