#pragma once
// Joins the page's upgraded connection to the Supervisor's and copies bytes both ways.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <string>

namespace pelkrow {

inline constexpr std::size_t kTunnelBufferSize = 8192;

// `to_upstream` / `to_page`: bytes already read past the handshake on each side,
// sent first. One 8,192-byte buffer per direction. When one side ends its
// sending, the other side's sending half is shut down and the other direction
// goes on; ends when both directions have ended or at the first error, then
// closes both. Reports nothing.
boost::asio::awaitable<void> tunnel_upgrade(boost::asio::ip::tcp::socket page, std::string to_upstream,
                                            boost::asio::ip::tcp::socket upstream, std::string to_page);

}  // namespace pelkrow
