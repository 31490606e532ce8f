#pragma once

namespace pelkrow {

// The pages are drawn in software (acceleration is off), and this process only
// shows what the web process drew. Nothing here needs OpenGL, yet loading a GL
// driver (llvmpipe without a GPU) costs over 20 MiB of this process's memory.
// Each setting gives way to a value already in the environment; they are made
// while this process has no other thread, before GTK and WebKit read them, and
// are kept from the programs the shell starts for the user.
void use_software_drawing();

}  // namespace pelkrow
