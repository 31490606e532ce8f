#pragma once
// Which of the page's WebSocket subprotocol entries may go on to the Supervisor.
#include "shell/server/http_types.hpp"

#include <string>
#include <vector>

namespace pelkrow {

// Printable `sec-websocket-protocol` values, in order, split at ",", trimmed;
// empty entries and every "pelkrow-token." entry (the page's token) dropped.
std::vector<std::string> offered_subprotocols(const RequestHead& head);

}  // namespace pelkrow
