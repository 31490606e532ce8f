#include "shell/window/open_external.hpp"

#include "shell/common/log.hpp"
#include "shell/common/own_environment.hpp"

#include <boost/url/parse.hpp>

#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace pelkrow {

namespace {

std::string scheme_of(const std::string& url) {
  if (auto parsed = boost::urls::parse_uri(url)) {
    std::string s(parsed->scheme());
    for (auto& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
  }
  // Not a URL at all: show what stands before the first colon, if anything.
  auto colon = url.find(':');
  return colon == std::string::npos ? std::string() : url.substr(0, colon);
}

}  // namespace

void open_external(const std::string& url) {
  const std::string scheme = scheme_of(url);
  if (scheme != "https" && scheme != "http") {
    log_line("blocked navigation to " + one_line(scheme));
    return;
  }
  // No shell in between: the URL is one argument, whatever it holds.
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  // The browser it starts keeps the shell's standard streams and nothing else,
  // and the user's environment without the settings the shell made for itself.
  auto environment = environment_for_user_programs();
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    log_line("could not open " + one_line(url) + ": " + std::strerror(rc));
    return;
  }
  // Reaped off the caller's thread so no zombie is left behind.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace pelkrow
