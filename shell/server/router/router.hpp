#pragma once
// Decides, from the request head alone, which check applies and who answers.
#include "shell/server/http_types.hpp"
#include "shell/server/proxy_state.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/thread_pool.hpp>

#include <string>
#include <variant>

namespace pelkrow {

// The router answered by itself (session link, refusals, files, 404/405…).
struct Respond {
  Answer answer;
};
// Forward to this live Supervisor; `events` marks the event-stream upgrade.
struct Forward {
  SupervisorEndpoint endpoint;
  std::string path_and_query;
  bool events = false;
};
// The notification endpoint, which reads the request body.
struct NotifyEndpoint {};
// The two Supervisor shell endpoints, which block.
struct SupervisorStatusEndpoint {};
struct SupervisorStartEndpoint {};

using RouteDecision =
    std::variant<Respond, Forward, NotifyEndpoint, SupervisorStatusEndpoint, SupervisorStartEndpoint>;

// Session link, guard, session cookie, then API / shell endpoint / file, in
// that fixed order. Calls `discover` afresh for API requests. Never throws for
// any request (a poisoned session lock aside).
RouteDecision route_request(const ProxyState& state, const RequestHead& head);

// Runs status (GET) or start (POST) of the Supervisor control on a one-thread
// lane of its own, apart from the blocking pool (they queue there for the
// Supervisor's lock): 200/202 with the status JSON, or 500 when the job failed.
boost::asio::awaitable<Answer> answer_supervisor(const ProxyState& state, bool start);

}  // namespace pelkrow
