#pragma once
// The event-stream tunnels' own threads, each with an event loop of its own.
//
// A tunnel is given to one of them whole, so both of its hops are served by one
// thread: a message crosses the shell without waking another worker, which on
// the shared runtime cost more than the copy itself.
#include <boost/asio/io_context.hpp>

namespace pelkrow {

// Starts the loops (once; later calls do nothing). The server does it when its
// listener opens, so their descriptors are there from the start. They run
// until the process ends. Never throws.
void start_tunnel_loops();

// The loop for the next tunnel (round robin); none when they could not be
// started (no descriptors or threads left), and the tunnel runs where it is.
boost::asio::io_context* next_tunnel_loop();

}  // namespace pelkrow
