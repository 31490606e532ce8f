#pragma once
// How the router reads a request: its path, its path-and-query and the kind of
// request it is. Pure functions of the request head.
#include "shell/server/http_types.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelkrow {

// Every value of a header, in the order received.
template <class Name>
std::vector<std::string_view> values_of(const RequestHead& head, const Name& name) {
  std::vector<std::string_view> out;
  auto [first, last] = head.equal_range(name);
  for (auto it = first; it != last; ++it) out.push_back(it->value());
  return out;
}

// True when every byte is 0x20..0x7E or a TAB.
bool is_printable(std::string_view value);

struct RequestTarget {
  std::string path;            // without the query; "/" when empty
  std::string path_and_query;  // path, then "?" and the query when there is one
  bool has_query = false;
  std::string query;           // as received, without the "?"
};

RequestTarget split_target(std::string_view target);

// The authority ("host:port") of an absolute-form target ("http://host:port/p");
// nothing for the usual origin form ("/p").
std::optional<std::string> target_authority(std::string_view target);

// An `upgrade` header and a printable `connection` value containing "upgrade".
bool is_upgrade(const RequestHead& head);

// "/api/v1", or "/api/v1" followed by "/" or "?".
bool is_api(std::string_view path_and_query);
// "/__pelkrow/shell", or that prefix followed by "/" or "?".
bool is_shell(std::string_view path_and_query);
// "/api/v1/events", or that prefix followed by "/" or "?".
bool is_events_path(std::string_view path_and_query);

}  // namespace pelkrow
