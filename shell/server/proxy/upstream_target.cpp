/*
 * Turns a URL into the host and port to connect to and the host header value, settling the host
 * first and then the port. A missing or bad piece at either step returns nothing, so a caller
 * never sees a half-filled target.
 */
#include "shell/server/proxy/upstream_target.hpp"

#include <boost/url/parse.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace pelkrow {

namespace {
std::optional<unsigned short> default_port(std::string scheme) {
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}
}  // namespace

std::optional<UpstreamTarget> upstream_target(std::string_view url) {
  auto parsed = boost::urls::parse_uri(url);
  if (!parsed || !parsed->has_authority()) return std::nullopt;
  const auto& u = *parsed;

  UpstreamTarget out;
  std::string written = std::string(u.encoded_host());
  if (u.host_type() == boost::urls::host_type::ipv6) {
    out.host = u.host_ipv6_address().to_string();
  } else {
    out.host = written;
  }
  if (out.host.empty()) return std::nullopt;

  auto fallback = default_port(std::string(u.scheme()));
  std::optional<unsigned short> explicit_port;
  std::string_view port_text = u.port();
  if (u.has_port() && !port_text.empty()) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), value);
    // The range test comes before the narrowing cast, which would turn 65536 into port 0.
    if (ec != std::errc{} || end != port_text.data() + port_text.size() || value > 65535) return std::nullopt;
    explicit_port = static_cast<unsigned short>(value);
  }
  // A port equal to the scheme's default is not kept, as URL parsing drops it.
  if (explicit_port && fallback && *explicit_port == *fallback) explicit_port.reset();
  // A scheme without a known default is accepted only with an explicit port.
  if (!explicit_port && !fallback) return std::nullopt;

  out.port = explicit_port ? *explicit_port : *fallback;
  out.host_value = written;
  if (explicit_port) out.host_value += ":" + std::to_string(*explicit_port);
  return out;
}

}  // namespace pelkrow
