#pragma once
// The accept loop and the per-connection HTTP/1.1 session.
#include "shell/server/listener/connection_limits.hpp"
#include "shell/server/listener/waiting_connections.hpp"
#include "shell/server/proxy_state.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/thread_pool.hpp>

#include <memory>
#include <string>
#include <variant>

namespace pelkrow {

struct LoopbackListener {
  boost::asio::ip::tcp::acceptor acceptor;
  unsigned short port = 0;
};

// A listener on 127.0.0.1 with a port chosen by the system (backlog 128), or the error text.
std::variant<LoopbackListener, std::string> open_loopback_listener(boost::asio::io_context& io);

// Accepts connections forever, one `connection_task` each. A listener that is
// not usable logs "proxy failed to start: {}" and ends; a failed accept logs
// "accept failed: {}" and retries after 100 ms. Out of descriptors, it closes
// the connection that has waited longest for a complete request head (quiet or
// not) so that the next one is accepted, and says so once a minute at most.
boost::asio::awaitable<void> serve_proxy(boost::asio::ip::tcp::acceptor listener,
                                         std::shared_ptr<const ProxyState> state,
                                         boost::asio::thread_pool& blocking, ConnectionLimits limits = {});

// Serves HTTP/1.1 with keep-alive and upgrades on one accepted socket until it
// closes, within `limits` while it waits for or reads a request head (none
// once a request is being answered: streams and tunnels last). A malformed
// request ends only this connection, silently; an internal error ends it with
// one log line. Every socket is close-on-exec.
boost::asio::awaitable<void> connection_task(boost::asio::ip::tcp::socket socket,
                                             std::shared_ptr<const ProxyState> state,
                                             boost::asio::thread_pool& blocking, ConnectionLimits limits = {},
                                             std::shared_ptr<WaitingConnections> waiting_list = nullptr);

}  // namespace pelkrow
