#include "shell/server/listener/waiting_connections.hpp"

#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace pelkrow {

WaitingConnections::Id WaitingConnections::add(std::shared_ptr<Wait> wait) {
  std::lock_guard hold(mutex_);
  waiting_.emplace(++next_, std::move(wait));
  return next_;
}

void WaitingConnections::remove(Id id) {
  std::lock_guard hold(mutex_);
  waiting_.erase(id);
}

boost::asio::awaitable<bool> WaitingConnections::close_longest_waiting() {
  std::shared_ptr<Wait> wait;
  std::shared_ptr<boost::asio::ip::tcp::socket> socket;
  {
    std::lock_guard hold(mutex_);
    while (!socket && !waiting_.empty()) {
      wait = std::move(waiting_.begin()->second);
      waiting_.erase(waiting_.begin());
      socket = wait->socket.lock();
    }
  }
  // Not a coroutine itself, and no callable held across a suspension (GCC 12
  // destroys such temporaries twice): the close is posted to the socket's own
  // executor, the only one that may use it, and the caller resumes on its own.
  return boost::asio::async_initiate<decltype(boost::asio::use_awaitable), void(bool)>(
      [wait = std::move(wait), socket = std::move(socket)](auto handler) mutable {
        auto home = boost::asio::get_associated_executor(handler);
        if (!socket) {
          boost::asio::post(home, [handler = std::move(handler)]() mutable { std::move(handler)(false); });
          return;
        }
        auto own = socket->get_executor();
        boost::asio::post(own, [wait = std::move(wait), socket = std::move(socket), home,
                                handler = std::move(handler)]() mutable {
          // Its head may have been completed meanwhile: that connection is
          // being served and stays.
          if (wait->waiting) {
            boost::system::error_code ignored;
            socket->close(ignored);
          }
          boost::asio::post(home, [handler = std::move(handler)]() mutable { std::move(handler)(true); });
        });
      },
      boost::asio::use_awaitable);
}

}  // namespace pelkrow
