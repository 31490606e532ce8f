/*
 * Decides from the request head alone whether a request may pass, giving a reason to refuse or
 * nothing. check_request tests the host first, because the origin is then compared with that same
 * host text. It reads a single Host header, so duplicates are caught only by ambiguity_in, which
 * has to be asked as well.
 */
#include "shell/server/guard/guard.hpp"

#include "shell/server/request_terms.hpp"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace pelkrow {

namespace {

// The placeholder is no loopback name and equals no accepted origin or site, so an unprintable
// value is still refused after the swap.
std::string shown(std::string_view value) {
  return is_printable(value) ? std::string(value) : std::string("<non-ASCII value>");
}

// Drops the port before comparing: "localhost:8080" gives "localhost". A bracketed IPv6 address
// holds colons itself, so it is cut after the bracket: "[::1]:8080" gives "[::1]".
bool is_loopback_name(std::string_view host_text) {
  std::string name;
  if (!host_text.empty() && host_text.front() == '[') {
    auto close = host_text.find(']');
    name = host_text.substr(0, close == std::string_view::npos ? host_text.size() : close + 1);
  } else {
    name = host_text.substr(0, host_text.find(':'));
  }
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
    return c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c);
  });
  // The leading dot counts: "app.localhost" passes, "mylocalhost" does not.
  static constexpr std::string_view suffix = ".localhost";
  return name == "localhost" || name == "127.0.0.1" || name == "[::1]" ||
         (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0);
}

bool more_than_one(const RequestHead& head, std::string_view name) {
  auto [first, last] = head.equal_range(name);
  return first != last && std::next(first) != last;
}

// ASCII letters folded to lower case: host names compare without regard to case.
std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

std::optional<std::string> ambiguity_in(const RequestHead& head) {
  if (more_than_one(head, "host")) return std::string("more than one Host header");
  return std::nullopt;
}

std::optional<std::string> check_request(const RequestHead& head) {
  auto host = head.find(http::field::host);
  if (host == head.end()) return std::string("missing Host header");
  std::string host_text = shown(host->value());
  if (!is_loopback_name(host_text)) return "host " + host_text + " not allowed";
  // An absolute-form target names the host itself, and an HTTP server goes by
  // that name rather than the header: both must agree.
  if (auto authority = target_authority(head.target()); authority && lower_ascii(*authority) != lower_ascii(host_text))
    return "target host " + shown(*authority) + " differs from host " + host_text;

  // A browser sends each of these once; a second copy is never chosen for the sender.
  if (more_than_one(head, "origin")) return std::string("more than one Origin header");
  if (more_than_one(head, "sec-fetch-site")) return std::string("more than one Sec-Fetch-Site header");

  auto origin = head.find(http::field::origin);
  if (origin != head.end()) {
    std::string origin_text = shown(origin->value());
    // The port is part of the match: with host localhost:8080, an origin on localhost:3000 is
    // refused.
    if (origin_text != "http://" + host_text && origin_text != "https://" + host_text)
      return "cross-origin request from " + origin_text;
  }

  auto site = head.find("sec-fetch-site");
  if (site != head.end()) {
    std::string site_text = shown(site->value());
    // A page on another localhost port sends "same-site", which is refused too; a missing header
    // passes.
    if (site_text != "none" && site_text != "same-origin") return site_text + " request";
  }
  return std::nullopt;
}

std::string refusal_message(const std::string& reason) {
  return "Refused by the desktop proxy: " + reason;
}

}  // namespace pelkrow
