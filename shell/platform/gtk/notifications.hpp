#pragma once
#include "shell/server/proxy_state.hpp"

#include <memory>
#include <string>

namespace pelkrow {

// Shows one desktop notification through the session's notification service.
// Blocks until the service answers; safe from any thread.
NotifyOutcome show_notification(const std::string& title, const std::string& body);

// The shell's Notifier over show_notification.
std::shared_ptr<Notifier> make_desktop_notifier();

}  // namespace pelkrow
