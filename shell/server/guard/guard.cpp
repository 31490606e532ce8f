#include "shell/server/guard/guard.hpp"

#include "shell/server/request_terms.hpp"

#include <algorithm>
#include <cctype>

namespace pelkrow {

namespace {

std::string shown(std::string_view value) {
  return is_printable(value) ? std::string(value) : std::string("<non-ASCII value>");
}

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
  static constexpr std::string_view suffix = ".localhost";
  return name == "localhost" || name == "127.0.0.1" || name == "[::1]" ||
         (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0);
}

}  // namespace

std::optional<std::string> check_request(const RequestHead& head) {
  auto host = head.find(http::field::host);
  if (host == head.end()) return std::string("missing Host header");
  std::string host_text = shown(host->value());
  if (!is_loopback_name(host_text)) return "host " + host_text + " not allowed";

  auto origin = head.find(http::field::origin);
  if (origin != head.end()) {
    std::string origin_text = shown(origin->value());
    if (origin_text != "http://" + host_text && origin_text != "https://" + host_text)
      return "cross-origin request from " + origin_text;
  }

  auto site = head.find("sec-fetch-site");
  if (site != head.end()) {
    std::string site_text = shown(site->value());
    if (site_text != "none" && site_text != "same-origin") return site_text + " request";
  }
  return std::nullopt;
}

std::string refusal_message(const std::string& reason) {
  return "Refused by the desktop proxy: " + reason;
}

}  // namespace pelkrow
