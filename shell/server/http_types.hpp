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

}  // namespace pelkrow
