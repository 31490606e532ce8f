#include "shell/platform/gtk/notifications.hpp"

#include <libnotify/notify.h>

#include <mutex>

namespace pelkrow {

namespace {

bool ensure_notify_init() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = notify_init("Pelkrow"); });
  return ready;
}

class DesktopNotifier final : public Notifier {
 public:
  NotifyOutcome notify(const std::string& title, const std::string& body) override {
    return show_notification(title, body);
  }
};

}  // namespace

NotifyOutcome show_notification(const std::string& title, const std::string& body) {
  // libnotify keeps process-wide state (its bus proxy) that it makes lazily
  // without a lock; one notification at a time keeps that sound. Each call is
  // one short bus round trip.
  static std::mutex serial;
  std::lock_guard hold(serial);
  if (!ensure_notify_init())
    return {NotifyKind::Failed, "the notification service could not be set up"};
  NotifyNotification* n =
      notify_notification_new(title.c_str(), body.empty() ? nullptr : body.c_str(), nullptr);
  GError* error = nullptr;
  bool shown = notify_notification_show(n, &error);
  g_object_unref(n);
  if (shown) return {NotifyKind::Shown, {}};
  std::string text = error && error->message ? error->message : "the notification was not shown";
  if (error) g_error_free(error);
  return {NotifyKind::Failed, text};
}

std::shared_ptr<Notifier> make_desktop_notifier() { return std::make_shared<DesktopNotifier>(); }

}  // namespace pelkrow
