#pragma once
// The page connections waiting for their next request, oldest first. When the
// process runs out of descriptors, the oldest of them gives its descriptor up
// so that a new connection (the window's own) can be accepted.
#include <boost/asio/ip/tcp.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace pelkrow {

class IdleConnections {
 public:
  using Id = std::uint64_t;
  Id add(std::shared_ptr<boost::asio::ip::tcp::socket> socket);
  void remove(Id id);
  // Closes the connection idle longest, on its own loop; false when none is idle.
  bool close_oldest();

 private:
  std::mutex mutex_;
  Id next_ = 0;
  std::map<Id, std::weak_ptr<boost::asio::ip::tcp::socket>> idle_;
};

// Marks one connection idle for its lifetime (none when `idle` is null).
class IdleMark {
 public:
  IdleMark(IdleConnections* idle, const std::shared_ptr<boost::asio::ip::tcp::socket>& socket)
      : idle_(idle), id_(idle ? idle->add(socket) : 0) {}
  ~IdleMark() {
    if (idle_) idle_->remove(id_);
  }
  IdleMark(const IdleMark&) = delete;
  IdleMark& operator=(const IdleMark&) = delete;

 private:
  IdleConnections* idle_;
  IdleConnections::Id id_;
};

}  // namespace pelkrow
