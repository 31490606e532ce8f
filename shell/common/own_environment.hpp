#pragma once
// Environment variables the shell gives itself (settings for the toolkit and
// the web engine inside this process tree) and keeps from the programs it
// starts for the user, such as the browser: those are not the shell's to tune.

#include <string>
#include <vector>

namespace pelkrow {

// Sets `name` to `value` unless the environment already gives it a value (the
// user's choice wins); remembers the names it set. Call before any thread
// that may read the environment is started. True when it set the variable.
bool set_own_environment(const char* name, const char* value);

// The current environment ("NAME=value" entries) without the variables that
// set_own_environment set.
std::vector<std::string> environment_for_user_programs();

}  // namespace pelkrow
