#pragma once
// Test support: a launch-time world unlike the shell's own (a lower descriptor
// limit, SIGHUP ignored, SIGUSR2 blocked), the changes the shell makes to
// itself on top, and the reading of a real child's /proc files to compare.

#include "shell/common/child_start.hpp"
#include "shell/common/own_environment.hpp"
#include "shell/common/process_guards.hpp"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace pelkrow::testing_support {

inline std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What a process shows of the world it was given.
struct ProcessWorld {
  std::string sig_ign, sig_blk;  // hex masks from status
  std::string open_files_soft;   // from limits
  std::vector<std::string> environment;  // sorted
  bool operator==(const ProcessWorld&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ProcessWorld& w) {
  out << "{SigIgn " << w.sig_ign << ", SigBlk " << w.sig_blk << ", open files " << w.open_files_soft << ", env:";
  for (const auto& e : w.environment) out << "\n  " << e;
  return out << "}";
}

inline std::string status_field(const std::string& status, const std::string& name) {
  const auto at = status.find("\n" + name + ":\t");
  if (at == std::string::npos) return {};
  const auto begin = at + name.size() + 3;
  return status.substr(begin, status.find('\n', begin) - begin);
}

inline std::string open_files_soft(const std::string& limits) {
  const auto at = limits.find("Max open files");
  if (at == std::string::npos) return {};
  std::istringstream row(limits.substr(at + 14));
  std::string soft;
  row >> soft;
  return soft;
}

inline std::vector<std::string> sorted_entries(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::string entry;
  std::istringstream in(text);
  while (std::getline(in, entry, separator))
    if (!entry.empty()) out.push_back(entry);
  std::sort(out.begin(), out.end());
  return out;
}

// From the three files as read (environ with its NUL separators).
inline ProcessWorld world_from(const std::string& status, const std::string& limits, const std::string& environ) {
  return {status_field(status, "SigIgn"), status_field(status, "SigBlk"), open_files_soft(limits),
          sorted_entries(environ, '\0')};
}

inline ProcessWorld world_of(const std::string& proc_dir) {
  return world_from(file_text(proc_dir + "/status"), file_text(proc_dir + "/limits"),
                    file_text(proc_dir + "/environ"));
}

// What the save-world helper (tests/save_world.cpp) saved in `folder` as `name`.
inline ProcessWorld saved_world(const std::string& folder, const std::string& name) {
  const auto text = [&](const char* f) { return file_text(folder + "/" + name + "." + f); };
  return world_from(text("status"), text("limits"), text("environ"));
}

// Sets up a launch world, notes it as the shell's launch state, then changes
// this process as the shell changes itself (limit raised, SIGPIPE ignored, a
// handler, another mask, settings of its own). `launch` is what a child must
// show. Everything is put back at the end.
class ShellWorld {
 public:
  ShellWorld() {
    ::getrlimit(RLIMIT_NOFILE, &saved_limit_);
    pthread_sigmask(SIG_SETMASK, nullptr, &saved_mask_);
    for (int sig : kTouched) ::sigaction(sig, nullptr, &saved_actions_[index(sig)]);

    rlimit lowered = saved_limit_;
    lowered.rlim_cur = std::min<rlim_t>(saved_limit_.rlim_max, 700);
    ::setrlimit(RLIMIT_NOFILE, &lowered);
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGPIPE, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGUSR2);
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    ::setenv("PELKROW_TEST_EMPTY", "", 1);  // an empty value is a value
    remember_launch_state();
    launch = world_of("/proc/thread-self");
    // /proc shows the environment this process was executed with, not setenv's.
    launch.environment = environment_for_user_programs();
    std::sort(launch.environment.begin(), launch.environment.end());

    raise_descriptor_limit();
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGINT, [](int) {});
    sigset_t shell_mask;
    sigemptyset(&shell_mask);
    sigaddset(&shell_mask, SIGTERM);
    pthread_sigmask(SIG_SETMASK, &shell_mask, nullptr);
    set_own_environment("PELKROW_TEST_OWN_SETTING", "shell");
  }
  ~ShellWorld() {
    ::unsetenv("PELKROW_TEST_OWN_SETTING");
    ::unsetenv("PELKROW_TEST_EMPTY");
    for (int sig : kTouched) ::sigaction(sig, &saved_actions_[index(sig)], nullptr);
    pthread_sigmask(SIG_SETMASK, &saved_mask_, nullptr);
    ::setrlimit(RLIMIT_NOFILE, &saved_limit_);
    remember_launch_state();
  }
  ShellWorld(const ShellWorld&) = delete;
  ShellWorld& operator=(const ShellWorld&) = delete;

  ProcessWorld launch;

 private:
  static constexpr int kTouched[] = {SIGHUP, SIGPIPE, SIGINT};
  static std::size_t index(int sig) { return sig == SIGHUP ? 0 : sig == SIGPIPE ? 1 : 2; }
  rlimit saved_limit_{};
  sigset_t saved_mask_;
  struct sigaction saved_actions_[3] {};
};

}  // namespace pelkrow::testing_support
