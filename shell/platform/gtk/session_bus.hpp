#pragma once

namespace pelkrow {

// Finds the session bus now, while the process still has the environment and
// limits it was started with. Where none is reachable GLib starts one
// (dbus-launch --autolaunch) when it is first needed, and that bus and every
// service it starts keep the environment of the process that asked for it
// for the rest of the session. Found here, the bus address is kept for this
// process only; when there is no bus, later attempts are refused (one log
// line) rather than made with the shell's own settings.
void reach_session_bus_first();

}  // namespace pelkrow
