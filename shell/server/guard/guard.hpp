#pragma once
// The request guard: only a loopback host, and only the server's own origin
// when the browser names one.
#include "shell/server/http_types.hpp"

#include <optional>
#include <string>

namespace pelkrow {

// A head that two readers could take two ways (RFC 9112: more than one Host
// header) and that is refused with 400 whatever it asks for; nothing otherwise.
std::optional<std::string> ambiguity_in(const RequestHead& head);

// Nothing when the request may pass; otherwise why it was refused.
std::optional<std::string> check_request(const RequestHead& head);

// "Refused by the desktop proxy: {reason}".
std::string refusal_message(const std::string& reason);

}  // namespace pelkrow
