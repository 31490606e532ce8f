#pragma once
// Types shared by every piece of the loopback server.
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <cstdint>

namespace pelkrow {

namespace http = boost::beast::http;

// Every answer the server makes itself has an ordinary in-memory body.
using Answer = http::response<http::string_body>;

// The head of a page request: method, target and headers (the body, if any, is
// still on the connection).
using RequestHead = http::request_header<>;

// The largest message head read from the page or the Supervisor: the HTTP
// layer's read buffer may grow this far.
inline constexpr std::uint32_t kMaxHeadSize = 417792;

}  // namespace pelkrow
