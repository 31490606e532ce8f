#pragma once
// The page connections waiting for a complete request head, longest first:
// quiet ones and ones whose head has begun alike. When the process runs out of
// descriptors, the one waiting longest gives its descriptor up so that a new
// connection (the window's own) can be accepted. A connection whose head is
// complete is being served and is never chosen.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace pelkrow {

class WaitingConnections {
 public:
  // One connection's wait; `waiting` is read and written on the connection's
  // own executor only.
  struct Wait {
    std::weak_ptr<boost::asio::ip::tcp::socket> socket;
    bool waiting = true;
  };
  using Id = std::uint64_t;
  Id add(std::shared_ptr<Wait> wait);
  void remove(Id id);
  // Closes the connection waiting longest, on its own executor and only if it
  // is still waiting there, and resumes once that is done; false when none is
  // waiting.
  boost::asio::awaitable<bool> close_longest_waiting();

 private:
  std::mutex mutex_;
  Id next_ = 0;
  std::map<Id, std::shared_ptr<Wait>> waiting_;
};

// Marks one connection as waiting for a head for its lifetime (nothing when
// `list` is null). Made and ended on the connection's own executor.
class WaitingMark {
 public:
  WaitingMark(WaitingConnections* list, const std::shared_ptr<boost::asio::ip::tcp::socket>& socket)
      : list_(list),
        wait_(list ? std::make_shared<WaitingConnections::Wait>(WaitingConnections::Wait{socket}) : nullptr),
        id_(list ? list->add(wait_) : 0) {}
  ~WaitingMark() {
    if (!list_) return;
    wait_->waiting = false;  // a close already on its way now finds a connection being served
    list_->remove(id_);
  }
  WaitingMark(const WaitingMark&) = delete;
  WaitingMark& operator=(const WaitingMark&) = delete;

 private:
  WaitingConnections* list_;
  std::shared_ptr<WaitingConnections::Wait> wait_;
  WaitingConnections::Id id_;
};

}  // namespace pelkrow
