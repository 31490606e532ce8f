/*
 * Breaks a request head into the terms that routing rests on: path, query, authority, upgrade wish
 * and path family. Origin-form and absolute-form targets come out in the same shape, so the prefix
 * tests need not tell them apart. Nothing is percent-decoded; comparisons work on the bytes as
 * received.
 */
#include "shell/server/request_terms.hpp"

#include <boost/url/parse.hpp>

#include <algorithm>
#include <cctype>

namespace pelkrow {

bool is_printable(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char c) {
    auto b = static_cast<unsigned char>(c);
    return b == 0x09 || (b >= 0x20 && b <= 0x7E);
  });
}

RequestTarget split_target(std::string_view target) {
  RequestTarget out;
  std::string_view path = target;
  std::string_view query;
  bool has_query = false;
  bool absolute = false;
  if (!target.empty() && target.front() != '/') {
    // Absolute form ("http://host/p?q"): keep only its path and query.
    auto parsed = boost::urls::parse_absolute_uri(target);
    if (parsed) {
      absolute = true;
      // These views point into `target`, not into `parsed`, so they stay valid after this block.
      path = parsed->encoded_path();
      has_query = parsed->has_query();
      if (has_query) query = parsed->encoded_query();
    }
  }
  // A target that failed to parse also lands here: "*" is kept whole as the path.
  if (!absolute) {
    auto q = target.find('?');
    if (q != std::string_view::npos) {
      path = target.substr(0, q);
      query = target.substr(q + 1);
      has_query = true;
    }
  }
  out.path = path.empty() ? std::string("/") : std::string(path);
  out.has_query = has_query;
  out.query = std::string(query);
  out.path_and_query = out.path;
  // Tests the flag, not the text, so "/p?" keeps its bare "?".
  if (has_query) out.path_and_query.append("?").append(query);
  return out;
}

std::optional<std::string> target_authority(std::string_view target) {
  if (target.empty() || target.front() == '/') return std::nullopt;
  auto parsed = boost::urls::parse_absolute_uri(target);
  if (!parsed) return std::nullopt;
  return std::string(parsed->encoded_authority());
}

bool is_upgrade(const RequestHead& head) {
  if (head.find(http::field::upgrade) == head.end()) return false;
  for (std::string_view v : values_of(head, http::field::connection)) {
    if (!is_printable(v)) continue;
    std::string lower(v);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.find("upgrade") != std::string::npos) return true;
  }
  return false;
}

namespace {
// The character after the prefix must end a segment: "/api/v1/x" and "/api/v1?x" match "/api/v1",
// "/api/v10" does not.
bool is_under(std::string_view pq, std::string_view prefix) {
  if (pq.substr(0, prefix.size()) != prefix) return false;
  if (pq.size() == prefix.size()) return true;
  char next = pq[prefix.size()];
  return next == '/' || next == '?';
}
}  // namespace

bool is_api(std::string_view pq) { return is_under(pq, "/api/v1"); }
bool is_shell(std::string_view pq) { return is_under(pq, "/__pelkrow/shell"); }
bool is_events_path(std::string_view pq) { return is_under(pq, "/api/v1/events"); }

}  // namespace pelkrow
