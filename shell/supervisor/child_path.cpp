/*
 * Turns a PATH value into a list of distinct folders and the string rebuilt from that list, so
 * both agree in content and order. Entries are compared through a parsed key but kept in their
 * first spelling. The comparison is purely textual: links and ".." are not resolved.
 */
#include "shell/supervisor/child_path.hpp"

#include <algorithm>

namespace pelkrow {

namespace {

// A path reduced to what makes two spellings of one folder equal: rootedness and
// its components, without empty and "." components (a leading "." is kept).
struct PathKey {
  bool absolute = false;
  // Views into the caller's text, which must outlive the key.
  std::vector<std::string_view> parts;
  bool operator==(const PathKey&) const = default;
};

PathKey key_of(std::string_view p) {
  PathKey key;
  key.absolute = !p.empty() && p.front() == '/';
  std::size_t i = 0;
  bool first = true;
  // A missing "/" clamps end to the size, so end + 1 stops the loop.
  while (i <= p.size()) {
    const std::size_t end = std::min(p.find('/', i), p.size());
    const std::string_view part = p.substr(i, end - i);
    // "/usr//./bin/" gives usr and bin; "./bin" keeps its "." and so differs from "bin".
    if (!part.empty() && (part != "." || (first && !key.absolute))) key.parts.push_back(part);
    if (!part.empty()) first = false;
    i = end + 1;
  }
  return key;
}

}  // namespace

std::vector<std::string> dedupe_path_entries(std::string_view value) {
  std::vector<std::string> kept;
  std::vector<PathKey> keys;
  std::size_t i = 0;
  while (i <= value.size()) {
    const std::size_t end = std::min(value.find(':', i), value.size());
    const std::string_view entry = value.substr(i, end - i);
    i = end + 1;
    if (entry.empty()) continue;
    PathKey key = key_of(entry);
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    keys.push_back(std::move(key));
    kept.emplace_back(entry);
  }
  return kept;
}

std::optional<std::string> join_path_entries(const std::vector<std::string>& entries) {
  std::string out;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    if (entries[k].find(':') != std::string::npos) return std::nullopt;
    if (k > 0) out += ':';
    out += entries[k];
  }
  return out;
}

ChildPath child_path(std::optional<std::string_view> path_value) {
  ChildPath result;
  if (!path_value) return result;
  result.folders = dedupe_path_entries(*path_value);
  result.value = join_path_entries(result.folders).value_or(std::string());
  return result;
}

}  // namespace pelkrow
