#pragma once
// The one way the shell starts another program. The shell changes its own
// process for its needs (a higher descriptor limit, SIGPIPE ignored, settings
// for its toolkit and web engine); a program it starts gets the world the shell
// itself was started with.

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace pelkrow {

// Notes the signal mask, the ignored signals and the descriptor limit this
// process was started with. Call first thing in main, before changing any.
void remember_launch_state();

// The soft descriptor limit noted at launch (the current one if never noted).
unsigned long launch_descriptor_limit();

struct ChildStart {
  std::filesystem::path program;  // a bare name is looked up on PATH
  std::vector<std::string> args;  // after the program name
  std::vector<std::string> environment;  // "NAME=value" entries
  std::filesystem::path working_dir;     // empty: the shell's
  // Descriptors for the child's 0, 1 and 2; -1 gives /dev/null. Everything
  // else the shell holds stays out of the child, close-on-exec or not.
  int stdin_fd = -1;
  int stdout_fd = -1;
  int stderr_fd = -1;
};

// Starts the program with the launch-time signal mask, dispositions and soft
// descriptor limit. Gives its pid, or the errno of what failed (the program
// not found, not executable, the working folder missing...).
struct Started {
  pid_t pid = -1;
  int error = 0;  // set when pid is -1
};
Started start_program(const ChildStart& start);

}  // namespace pelkrow
