#include "shell/app/startup.hpp"
#include "shell/common/child_start.hpp"
#include "shell/common/process_guards.hpp"

int main() {
  // Before anything opens a descriptor or starts a thread; what the shell
  // was started with is noted first, for the programs it starts.
  pelkrow::remember_launch_state();
  pelkrow::guard_standard_streams();
  pelkrow::run();
}
