/*
 * Sets variables in this process's environment and keeps the names it set, so that the copy made
 * for other programs leaves them out. The mutex guards that list of names, not the environment
 * itself.
 */
#include "shell/common/own_environment.hpp"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string_view>

extern char** environ;

namespace pelkrow {

namespace {

std::mutex names_mutex;
std::vector<std::string> own_names;

}  // namespace

bool set_own_environment(const char* name, const char* value) {
  if (std::getenv(name)) return false;
  if (::setenv(name, value, 0) != 0) return false;
  std::lock_guard lock(names_mutex);
  own_names.emplace_back(name);
  return true;
}

std::vector<std::string> environment_for_user_programs() {
  std::lock_guard lock(names_mutex);
  std::vector<std::string> out;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view text(*entry);
    // An entry without '=' counts as all name, since substr takes npos as the rest.
    const std::string_view name = text.substr(0, text.find('='));
    const bool own = std::any_of(own_names.begin(), own_names.end(),
                                 [&](const std::string& n) { return n == name; });
    if (!own) out.emplace_back(text);
  }
  return out;
}

}  // namespace pelkrow
