/*
 * Keeps idle sockets in a map under rising ids, so the first entry is the oldest; one mutex guards
 * the map and the counter.
 */
#include "shell/server/listener/idle_connections.hpp"

#include <boost/asio/post.hpp>

namespace pelkrow {

IdleConnections::Id IdleConnections::add(std::shared_ptr<boost::asio::ip::tcp::socket> socket) {
  std::lock_guard hold(mutex_);
  idle_.emplace(++next_, socket);
  return next_;
}

void IdleConnections::remove(Id id) {
  std::lock_guard hold(mutex_);
  // Does nothing if close_oldest has already taken the entry.
  idle_.erase(id);
}

bool IdleConnections::close_oldest() {
  std::shared_ptr<boost::asio::ip::tcp::socket> socket;
  {
    std::lock_guard hold(mutex_);
    // Entries whose socket is already gone are dropped on the way.
    while (!socket && !idle_.empty()) {
      socket = idle_.begin()->second.lock();
      idle_.erase(idle_.begin());
    }
  }
  if (!socket) return false;
  // A socket is used from its own loop only; its waiting read then ends.
  boost::asio::post(socket->get_executor(), [socket] {
    boost::system::error_code ignored;
    socket->close(ignored);
  });
  return true;
}

}  // namespace pelkrow
