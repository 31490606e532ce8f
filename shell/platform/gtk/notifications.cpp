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

// The body is markup on servers that say so ("body-markup"): text from
// outside (a page, an e-mail driven automation) must not bring links or
// formatting into a notice that shows as the shell's. Elsewhere it is shown as
// given, and escaping would show the entities.
bool body_is_markup() {
  GList* caps = notify_get_server_caps();
  bool markup = false;
  for (GList* c = caps; c; c = c->next)
    if (g_strcmp0(static_cast<const char*>(c->data), "body-markup") == 0) markup = true;
  g_list_free_full(caps, g_free);
  return markup;
}

std::string body_as_sent(const std::string& body) {
  if (body.empty() || !body_is_markup()) return body;
  gchar* escaped = g_markup_escape_text(body.c_str(), static_cast<gssize>(body.size()));
  std::string out(escaped);
  g_free(escaped);
  return out;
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
  const std::string sent = body_as_sent(body);
  NotifyNotification* n =
      notify_notification_new(title.c_str(), sent.empty() ? nullptr : sent.c_str(), nullptr);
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
