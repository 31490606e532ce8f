#pragma once

namespace pelkrow {

// The shell's start-up: home folder, bundle, Supervisor, framework, event
// loop. Called once from the process entry on the main thread; never returns.
[[noreturn]] void run();

}  // namespace pelkrow
