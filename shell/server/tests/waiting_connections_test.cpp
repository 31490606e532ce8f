// The choice of the connection that gives up its descriptor when the process
// runs out: the one waiting longest for a head, and never one being served,
// even when its head was completed after it was chosen.
#include "shell/server/listener/waiting_connections.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include <optional>

namespace pelkrow {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

struct Connection {
  std::shared_ptr<tcp::socket> socket;
  std::optional<WaitingMark> mark;
  Connection(asio::io_context& io, WaitingConnections& list) : socket(std::make_shared<tcp::socket>(io)) {
    socket->open(tcp::v4());
    mark.emplace(&list, socket);
  }
};

// Runs one close to its end; gives what it said.
bool run_close(asio::io_context& io, asio::awaitable<bool> close) {
  std::optional<bool> said;
  asio::co_spawn(io, std::move(close), [&](std::exception_ptr, bool closed) { said = closed; });
  io.restart();
  io.run();
  EXPECT_TRUE(said.has_value());
  return said.value_or(false);
}

TEST(WaitingConnections, TheOneWaitingLongestIsClosedAndNeverOneBeingServed) {
  asio::io_context io;
  WaitingConnections list;
  Connection first(io, list), second(io, list), third(io, list), fourth(io, list);
  second.mark.reset();  // its head came: it is being served

  EXPECT_TRUE(run_close(io, list.close_longest_waiting()));
  EXPECT_FALSE(first.socket->is_open());
  EXPECT_TRUE(second.socket->is_open());
  EXPECT_TRUE(third.socket->is_open());

  // Chosen, then its head completes before the close reaches its own loop: it stays.
  auto close_third = list.close_longest_waiting();
  third.mark.reset();
  EXPECT_TRUE(run_close(io, std::move(close_third)));
  EXPECT_TRUE(third.socket->is_open());

  EXPECT_TRUE(run_close(io, list.close_longest_waiting()));
  EXPECT_FALSE(fourth.socket->is_open());
  // None left waiting: nothing to close.
  EXPECT_FALSE(run_close(io, list.close_longest_waiting()));
  EXPECT_TRUE(second.socket->is_open());
}

}  // namespace
}  // namespace pelkrow
