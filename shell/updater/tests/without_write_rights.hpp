#pragma once
#include <filesystem>
#include <functional>
#include <string>

namespace pelkrow::test {

// Runs `fn` in a child process and gives the text it returned: for changes
// that must not outlive it (limits, mounts of its own).
std::string in_child_process(const std::function<std::string()>& fn);

// Runs `fn` in a child process as the user nobody (the suite runs as root)
// and gives the text `fn` returned. Only for a root test process.
std::string as_nobody(const std::function<std::string()>& fn);

// Runs `fn` in a child process that cannot write `folder`: as the user nobody
// when the suite runs as root, else with `folder` made read-only for the
// child's time. Gives the text `fn` returned.
std::string without_write_rights(const std::filesystem::path& folder, const std::function<std::string()>& fn);

}  // namespace pelkrow::test
