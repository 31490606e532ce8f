#include "shell/platform/gtk/session_bus.hpp"

#include "shell/common/log.hpp"
#include "shell/common/own_environment.hpp"

#include <gio/gio.h>

#include <cstdlib>
#include <string>

namespace pelkrow {

void reach_session_bus_first() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return;
  GError* error = nullptr;
  // The address from $XDG_RUNTIME_DIR/bus, else from a bus autolaunched now.
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (address) {
    set_own_environment("DBUS_SESSION_BUS_ADDRESS", address);
    g_free(address);
    return;
  }
  log_line(std::string("no session bus: ") + (error && error->message ? error->message : "none found") +
           "; the tray and notifications are off");
  g_clear_error(&error);
  // An address no connection can use: no bus is started later, with settings
  // that are the shell's own.
  set_own_environment("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

}  // namespace pelkrow
