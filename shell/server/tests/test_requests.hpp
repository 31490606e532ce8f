/*
 * Builds HTTP requests without a body in memory, so a test can pass a method, target and headers
 * straight to a function; the GET form forwards to the general one.
 */
#pragma once
// Small builders for request heads used by the pure-function tests.
#include "shell/server/http_types.hpp"

#include <initializer_list>
#include <string>
#include <utility>

namespace pelkrow::testing_support {

using Header = std::pair<std::string, std::string>;

inline http::request<http::empty_body> make_request(http::verb method, std::string target,
                                                    std::initializer_list<Header> headers) {
  // 11 is Beast's spelling of HTTP/1.1.
  http::request<http::empty_body> req{method, target, 11};
  // A name given twice stays as two separate fields.
  for (const auto& [name, value] : headers) req.insert(name, value);
  return req;
}

inline http::request<http::empty_body> get(std::string target, std::initializer_list<Header> headers) {
  return make_request(http::verb::get, std::move(target), headers);
}

}  // namespace pelkrow::testing_support
