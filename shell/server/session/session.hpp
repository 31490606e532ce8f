#pragma once
// The one-time session link and the session cookie that it turns into.
#include "shell/server/http_types.hpp"
#include "shell/server/session/session_state.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace pelkrow {

// 32 bytes from the system CSPRNG as 64 lower-case hex digits.
std::string random_hex_secret();

// A SessionState for a listener on `port`: cookie "pelkrow_session_{port}" and a fresh secret.
std::shared_ptr<SessionState> make_session_state(unsigned short port);

// "/__pelkrow/session?nonce=<64 hex>"; the new nonce replaces any earlier one.
std::string new_session_link(SessionState& session);

// The whole answer to a request whose path is exactly /__pelkrow/session.
Answer redeem_session_link(SessionState& session, const RequestHead& head);

// True when some printable `cookie` value holds "<cookie_name>=<secret>".
bool has_session_cookie(const SessionState& session, const RequestHead& head);

// Compares every byte of equal-length texts without an early exit.
bool constant_time_equal(std::string_view a, std::string_view b);

inline constexpr std::string_view kSessionPath = "/__pelkrow/session";

}  // namespace pelkrow
