/*
 * Takes a request head through an ordered chain of tests and stops at the first that settles it.
 * The result is either a finished answer or a tag telling the caller which further work to run.
 * Once the ambiguity test has passed, guard and session refusals are bare closing answers for
 * upgrades and JSON for other requests. Supervisor control runs apart from this chain, in
 * answer_supervisor.
 */
#include "shell/server/router/router.hpp"

#include "shell/common/log.hpp"
#include "shell/runtime/runtime.hpp"
#include "shell/server/assets/assets.hpp"
#include "shell/server/guard/guard.hpp"
#include "shell/server/request_terms.hpp"
#include "shell/server/router/answers.hpp"
#include "shell/server/session/session.hpp"

namespace pelkrow {

namespace {

// Supervisor status and start wait for "supervisor lock" while a start runs (a
// version check, a spawn). They queue on a lane of their own, so that however
// many of them wait, the blocking pool stays free for notifications and name
// lookups. Never destroyed: a job may still be queued when the process ends.
boost::asio::thread_pool& supervisor_lane() {
  // Made on first use. With one thread, the jobs run one at a time.
  static auto* lane = new boost::asio::thread_pool(1);
  return *lane;
}

Answer method_not_allowed() {
  return json_error(http::status::method_not_allowed, "method_not_allowed", "Method not allowed");
}

}  // namespace

RouteDecision route_request(const ProxyState& state, const RequestHead& head) {
  // Comes before the target is split or a route chosen, so the later steps work only on heads that
  // passed it.
  if (auto reason = ambiguity_in(head)) {
    if (debug_enabled()) log_line("refused " + one_line(head.method_string()) + ": " + one_line(*reason));
    Answer refused = json_error(http::status::bad_request, "bad_request", "Bad request: " + *reason);
    refused.keep_alive(false);
    return Respond{std::move(refused)};
  }
  const RequestTarget target = split_target(head.target());
  // Must precede the cookie test, since this request is how a window obtains its cookie. The query
  // is not part of `path`, so the nonce does not disturb the match.
  if (target.path == kSessionPath) return Respond{redeem_session_link(*state.session, head)};

  const bool upgrade = is_upgrade(head);
  const bool api = is_api(target.path_and_query);
  const bool shell = is_shell(target.path_and_query);

  // File requests skip this guard and go straight to the cookie test. For the API and shell paths
  // it runs first, so a request failing both gets 403, not 401.
  if (api || shell) {
    if (auto reason = check_request(head)) {
      if (debug_enabled())
        log_line("refused " + one_line(head.method_string()) + " " + one_line(target.path_and_query) + ": " + one_line(*reason));
      if (upgrade) return Respond{close_response(http::status::forbidden)};
      return Respond{json_error(http::status::forbidden, "forbidden", refusal_message(*reason))};
    }
  }

  // Covers API, shell endpoints and files alike; only the session link is answered without a
  // cookie.
  if (!has_session_cookie(*state.session, head)) {
    if (debug_enabled())
      log_line("refused " + one_line(head.method_string()) + " " + one_line(target.path_and_query) + ": no session");
    if (upgrade) return Respond{close_response(http::status::unauthorized)};
    return Respond{json_error(http::status::unauthorized, "unauthorized",
                              "Only the Pelkrow app's own window can use this server.")};
  }

  if (api) {
    // Needs both conditions: a plain GET of the events path, or an upgrade elsewhere under the
    // API, gets the JSON 503 when no Supervisor is found.
    const bool events = upgrade && is_events_path(target.path_and_query);
    // An unset `discover` counts as no Supervisor instead of being called.
    std::optional<SupervisorEndpoint> endpoint = state.discover ? state.discover() : std::nullopt;
    if (!endpoint) return Respond{supervisor_unavailable(events)};
    return Forward{std::move(*endpoint), target.path_and_query, events};
  }

  if (shell) {
    const auto method = head.method();
    // Accepted here with whatever method it has, unlike the two endpoints below. The match is
    // exact, so a trailing "/" leads to the 404.
    if (target.path == "/__pelkrow/shell/notify") return NotifyEndpoint{};
    if (target.path == "/__pelkrow/shell/supervisor") {
      if (method == http::verb::get) return SupervisorStatusEndpoint{};
      return Respond{method_not_allowed()};
    }
    if (target.path == "/__pelkrow/shell/supervisor/start") {
      if (method == http::verb::post) return SupervisorStartEndpoint{};
      return Respond{method_not_allowed()};
    }
    return Respond{json_error(http::status::not_found, "not_found", "No such shell endpoint")};
  }

  return Respond{serve_asset(state, head.method(), target.path)};
}

boost::asio::awaitable<Answer> answer_supervisor(const ProxyState& state, bool start) {
  // This copy, and the one inside the job, keep the control alive while the coroutine is suspended
  // and the job waits in the queue.
  std::shared_ptr<SupervisorControl> control = state.supervisor;
  std::optional<SupervisorStatus> status;
  try {
    // A named job: GCC 12 mishandles non-trivial temporaries inside co_await.
    auto job = [control, start] { return start ? control->start() : control->status(); };
    // The job dereferences `control`, so a null one must not be queued; `status` then stays empty
    // and ends in the same 500 as an exception.
    if (control) status = co_await run_blocking(supervisor_lane(), std::move(job));
  } catch (...) {
    status.reset();
  }
  if (!status)
    co_return json_error(http::status::internal_server_error, "internal", "The Supervisor control failed");
  co_return json_answer(start ? http::status::accepted : http::status::ok, to_json(*status));
}

}  // namespace pelkrow
