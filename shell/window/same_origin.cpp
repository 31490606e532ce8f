#include "shell/window/same_origin.hpp"

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include <optional>
#include <string>

namespace pelkrow {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::optional<unsigned> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80u;
  if (scheme == "https" || scheme == "wss") return 443u;
  if (scheme == "ftp") return 21u;
  return std::nullopt;
}

struct Origin {
  std::string scheme;
  std::optional<std::string> host;
  std::optional<unsigned> port;
  bool operator==(const Origin&) const = default;
};

std::optional<Origin> origin_of(std::string_view text) {
  auto parsed = boost::urls::parse_uri(text);
  if (!parsed) return std::nullopt;
  const boost::urls::url_view& u = *parsed;
  Origin o;
  o.scheme = lower(u.scheme());
  if (u.has_authority() && !u.encoded_host().empty()) o.host = lower(u.encoded_host());
  if (u.has_port() && !u.port().empty()) o.port = u.port_number();
  else o.port = default_port(o.scheme);
  return o;
}

}  // namespace

bool same_origin(std::string_view a, std::string_view b) {
  auto oa = origin_of(a);
  auto ob = origin_of(b);
  // Both must have parsed: two empty optionals compare equal, so two unreadable texts would
  // otherwise match.
  return oa && ob && *oa == *ob;
}

}  // namespace pelkrow
