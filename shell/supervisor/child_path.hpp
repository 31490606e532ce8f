#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelkrow {

// Folders of a PATH value split at ":", empty entries and later repeats of the
// same folder (compared as paths, so "/usr/bin/" repeats "/usr/bin") dropped,
// order kept.
std::vector<std::string> dedupe_path_entries(std::string_view path_value);

// The entries joined with ":"; none when an entry itself holds a ":".
std::optional<std::string> join_path_entries(const std::vector<std::string>& entries);

// What the Supervisor child gets as PATH and where node is looked for.
struct ChildPath {
  std::vector<std::string> folders;  // searched for node
  std::string value;                 // empty when unset or when the join failed
};
ChildPath child_path(std::optional<std::string_view> path_value);

}  // namespace pelkrow
