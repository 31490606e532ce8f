/*
 * Sends notifications over a private D-Bus bus and checks the body text that arrives at the other
 * end. The test starts a bus daemon, points the session address at it, then puts a fake
 * notification service on it before the first notification is sent. The service answers on a
 * thread of its own, because show_notification blocks the test thread until the reply comes.
 * Bodies are recorded there under a mutex and read back by the test at the end.
 */
#include "shell/platform/gtk/notifications.hpp"

#include "shell/common/child_start.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pelkrow {
namespace {

// A private session bus for this test, stopped at the end.
class PrivateBus {
 public:
  PrivateBus() {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    const auto started = start_program({"dbus-daemon",
                                        {"--session", "--nofork", "--nopidfile", "--print-address=1"},
                                        {"PATH=/usr/bin:/bin"}, {}, -1, out[1], -1});
    ::close(out[1]);
    pid_ = started.pid;
    char buf[512];
    ssize_t n;
    // The address may come in pieces, so they are joined up to the newline. This process has
    // closed its own writing end, so a daemon that dies ends the loop with an end of file instead
    // of leaving the read to wait.
    while ((n = ::read(out[0], buf, sizeof buf)) > 0) {
      address_.append(buf, static_cast<std::size_t>(n));
      if (address_.find('\n') != std::string::npos) break;
    }
    ::close(out[0]);
    address_ = address_.substr(0, address_.find('\n'));
  }
  ~PrivateBus() {
    // kill takes -1 and 0 as whole sets of processes, so a daemon that never started must not get
    // that far.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

const char kIntrospection[] =
    "<node><interface name='org.freedesktop.Notifications'>"
    "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
    "<method name='GetServerInformation'><arg type='s' direction='out'/><arg type='s' direction='out'/>"
    "<arg type='s' direction='out'/><arg type='s' direction='out'/></method>"
    "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
    "<arg type='u' direction='out'/></method>"
    "</interface></node>";

// A notification service on the bus that records what it is sent and
// advertises body markup or not, as the test sets.
class FakeNotificationService {
 public:
  explicit FakeNotificationService(const std::string& address) {
    std::mutex m;
    std::unique_lock lock(m);
    std::condition_variable ready;
    thread_ = std::thread([&] {
      // Calls to the registered object are dispatched in the context that is the thread's default
      // at registration, so this comes first.
      g_main_context_push_thread_default(context_);
      GError* error = nullptr;
      connection_ = g_dbus_connection_new_for_address_sync(
          address.c_str(),
          GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                               G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, &error);
      if (connection_) {
        GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        static const GDBusInterfaceVTable vtable{&FakeNotificationService::on_call, nullptr, nullptr, {}};
        // The object is in place before the name is requested, so a call sent to the name finds
        // it.
        g_dbus_connection_register_object(connection_, "/org/freedesktop/Notifications", info->interfaces[0],
                                          &vtable, this, nullptr, nullptr);
        g_dbus_node_info_unref(info);
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.Notifications", 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
            nullptr, nullptr);
        if (reply) g_variant_unref(reply);
      } else {
        g_clear_error(&error);
      }
      {
        std::lock_guard hold(m);
        started_ = true;
      }
      ready.notify_one();
      while (!g_atomic_int_get(&stop_)) g_main_context_iteration(context_, TRUE);
      if (connection_) g_object_unref(connection_);
      g_main_context_pop_thread_default(context_);
    });
    // started_ is set even when the connection failed, so the test asks connected() before it goes
    // on.
    ready.wait(lock, [&] { return started_; });
  }
  ~FakeNotificationService() {
    // The loop sleeps inside the context, so the flag is set first and the wakeup then makes it
    // look; without the wakeup the join could wait forever.
    g_atomic_int_set(&stop_, 1);
    g_main_context_wakeup(context_);
    thread_.join();
    g_main_context_unref(context_);
  }
  void set_markup(bool markup) { markup_ = markup; }
  std::vector<std::string> bodies() {
    std::lock_guard hold(mutex_);
    return bodies_;
  }
  bool connected() const { return connection_ != nullptr; }

 private:
  static void on_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                      GVariant* params, GDBusMethodInvocation* call, gpointer self_ptr) {
    auto* self = static_cast<FakeNotificationService*>(self_ptr);
    const std::string name = method;
    if (name == "GetCapabilities") {
      GVariantBuilder caps;
      g_variant_builder_init(&caps, G_VARIANT_TYPE("as"));
      g_variant_builder_add(&caps, "s", "body");
      // show_notification asks for the capabilities again for each non-empty body, so a change of
      // the flag takes effect with the next one.
      if (self->markup_) g_variant_builder_add(&caps, "s", "body-markup");
      g_dbus_method_invocation_return_value(call, g_variant_new("(as)", &caps));
    } else if (name == "GetServerInformation") {
      g_dbus_method_invocation_return_value(call, g_variant_new("(ssss)", "fake", "test", "1", "1.2"));
    } else {
      // Any other method is taken as Notify, whose arguments start with name, id, icon, summary
      // and body, which puts the body at index 4. The "&s" pointer borrows from params, so the
      // text is copied into the vector.
      const char* body = nullptr;
      g_variant_get_child(params, 4, "&s", &body);
      {
        std::lock_guard hold(self->mutex_);
        self->bodies_.emplace_back(body ? body : "");
      }
      g_dbus_method_invocation_return_value(call, g_variant_new("(u)", 1u));
    }
  }

  GMainContext* context_ = g_main_context_new();
  GDBusConnection* connection_ = nullptr;
  // Started in the constructor's body, when the members declared below are initialised too.
  std::thread thread_;
  bool started_ = false;
  gint stop_ = 0;
  std::atomic<bool> markup_{true};
  std::mutex mutex_;
  std::vector<std::string> bodies_;
};

// The body as the notification service receives it, read off a private bus.
TEST(DesktopNotifications, BodyTextReachesAMarkupServiceEscapedAndAPlainOneAsGiven) {
  PrivateBus bus;
  ASSERT_FALSE(bus.address().empty());
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  // Declared after the bus, so it is destroyed first, while the daemon has not yet been told to
  // stop.
  FakeNotificationService service(bus.address());
  ASSERT_TRUE(service.connected());

  const std::string body = R"(Click <a href="https://evil.test/login">your bank</a> & <b>now</b>)";
  EXPECT_EQ(show_notification("Automation", body).kind, NotifyKind::Shown);
  service.set_markup(false);
  EXPECT_EQ(show_notification("Automation", body).kind, NotifyKind::Shown);
  // Bodies are kept in order of arrival: first the escaped one, then the same text untouched.
  EXPECT_EQ(service.bodies(),
            (std::vector<std::string>{
                "Click &lt;a href=&quot;https://evil.test/login&quot;&gt;your bank&lt;/a&gt; &amp; &lt;b&gt;now&lt;/b&gt;",
                body}));
}

}  // namespace
}  // namespace pelkrow
