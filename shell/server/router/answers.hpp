#pragma once
// The two answer builders used throughout the server.
#include "shell/server/http_types.hpp"

#include <string_view>

namespace pelkrow {

// {"error":code,"message":message} with `content-type` application/json only.
Answer json_error(http::status status, std::string_view code, std::string_view message);

// A bare answer for refused or unserviceable upgrades: status, empty body,
// `connection: close` only.
Answer close_response(http::status status);

// No live Supervisor to forward to: a bare 503 for the events stream, else the
// JSON 503 "supervisor_unavailable".
Answer supervisor_unavailable(bool events);

// 200/202 style JSON answer with `content-type` application/json.
Answer json_answer(http::status status, std::string body);

// "200 OK", "101 Switching Protocols", "599 <unknown status code>".
std::string status_line_text(unsigned code);

}  // namespace pelkrow
