/*
 * Filters the page's WebSocket subprotocol offers, cutting each header value at its commas and
 * keeping the entries that may travel on.
 */
#include "shell/server/proxy/subprotocols.hpp"

#include "shell/server/request_terms.hpp"

namespace pelkrow {

std::vector<std::string> offered_subprotocols(const RequestHead& head) {
  std::vector<std::string> out;
  for (std::string_view value : values_of(head, http::field::sec_websocket_protocol)) {
    if (!is_printable(value)) continue;
    while (true) {
      auto comma = value.find(',');
      std::string_view piece = value.substr(0, comma);
      // Printable text holds no white space beyond space and TAB.
      while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) piece.remove_prefix(1);
      while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
      // The prefix is 14 characters long and compared case-sensitively: "a, pelkrow-token.x,,b"
      // yields "a" and "b".
      if (!piece.empty() && piece.substr(0, 14) != "pelkrow-token.") out.emplace_back(piece);
      if (comma == std::string_view::npos) break;
      value.remove_prefix(comma + 1);
    }
  }
  return out;
}

}  // namespace pelkrow
