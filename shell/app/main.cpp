#include "shell/app/startup.hpp"
#include "shell/common/process_guards.hpp"

int main() {
  // Before anything opens a descriptor or starts a thread.
  pelkrow::guard_standard_streams();
  pelkrow::raise_descriptor_limit();
  pelkrow::run();
}
