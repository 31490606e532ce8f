#pragma once
// Process-wide safety set up at entry, and the close-on-exec mark every
// descriptor of the shell carries so that no child inherits it.

namespace pelkrow {

// Ignores SIGPIPE (a write to a closed pipe or socket then fails with EPIPE
// instead of ending the process) and opens /dev/null on any of descriptors
// 0, 1 and 2 that is closed, so that no socket or file the shell opens later
// can land on a standard stream. Call first thing in main, before any thread.
void guard_standard_streams();

// Raises the soft limit on open descriptors to the hard limit. Gives the soft
// limit in force afterwards.
unsigned long raise_descriptor_limit();

// Marks a descriptor close-on-exec. False when the descriptor is not open.
bool set_close_on_exec(int fd);

}  // namespace pelkrow
