// The page's request head as the connection reads it, then every check the
// router runs on it: ambiguity, guard, session cookie, target terms and the
// route itself (over stand-in assets, Supervisor and discovery).
#include "shell/server/assets/assets.hpp"
#include "shell/server/guard/guard.hpp"
#include "shell/server/listener/connection_limits.hpp"
#include "shell/server/request_terms.hpp"
#include "shell/server/router/router.hpp"
#include "shell/server/session/session.hpp"

#include <cstddef>
#include <cstdint>

namespace {

using namespace pelkrow;

std::shared_ptr<ProxyState> make_state() {
  struct NoAssets : AssetSource {
    std::optional<Asset> get(std::string_view path) const override {
      if (path == "/missing") return std::nullopt;
      return Asset{"<!doctype html>", "text/html"};
    }
  };
  auto state = std::make_shared<ProxyState>();
  state->session = make_session_state(4100);
  state->session->secret = std::string(64, 'a');
  state->csp = make_csp(4100);
  state->assets = std::make_shared<NoAssets>();
  state->discover = [] { return std::optional<SupervisorEndpoint>{}; };
  return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::shared_ptr<ProxyState> state = make_state();
  http::request_parser<http::empty_body> parser;
  parser.header_limit(ConnectionLimits{}.head_size);
  boost::system::error_code ec;
  parser.put(boost::asio::buffer(data, size), ec);
  if (ec && ec != http::error::need_more) return 0;
  if (!parser.is_header_done()) return 0;
  const RequestHead& head = parser.get();
  (void)ambiguity_in(head);
  (void)check_request(head);
  (void)has_session_cookie(*state->session, head);
  (void)is_upgrade(head);
  (void)target_authority(head.target());
  const RequestTarget target = split_target(head.target());
  (void)is_api(target.path_and_query);
  (void)is_shell(target.path_and_query);
  (void)is_events_path(target.path_and_query);
  // Never redeem the one link: it would only spend the nonce.
  if (target.path != kSessionPath) (void)route_request(*state, head);
  return 0;
}
