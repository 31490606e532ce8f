#include "shell/common/log.hpp"
#include "shell/platform/api/framework.hpp"
#include "shell/platform/gtk/lookup_order.hpp"
#include "shell/platform/gtk/session_bus.hpp"
#include "shell/platform/gtk/software_drawing.hpp"
#include "shell/platform/gtk/menu_bar.hpp"
#include "shell/platform/gtk/window_state.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string_view>
#include <utility>
#include <unistd.h>

namespace pelkrow {

namespace {

class GtkApp;

// One open window. Outlives its GTK widgets through shared ownership so that
// handles taken by tasks can see that it has gone.
struct NativeWindow {
  GtkApp* app = nullptr;
  WindowSpec spec;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  bool alive = true;
  SavedWindowState state;
  bool have_state = false;
};

class NativeWindowHandle final : public WindowHandle {
 public:
  explicit NativeWindowHandle(std::shared_ptr<NativeWindow> w) : w_(std::move(w)) {}

  std::string label() const override { return w_->spec.label; }
  bool is_visible() const override { return w_->alive && gtk_widget_is_visible(w_->window); }
  void show() override {
    if (w_->alive) gtk_widget_show(w_->window);
  }
  void unminimize() override {
    if (w_->alive) gtk_window_deiconify(GTK_WINDOW(w_->window));
  }
  void minimize() override {
    if (w_->alive) gtk_window_iconify(GTK_WINDOW(w_->window));
  }
  void set_focus() override {
    if (w_->alive) gtk_window_present(GTK_WINDOW(w_->window));
  }
  std::optional<std::string> eval(std::string_view script) override {
    if (!w_->alive) return std::string("the window is closed");
    std::string text(script);
    webkit_web_view_evaluate_javascript(w_->view, text.c_str(), static_cast<gssize>(text.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
    return std::nullopt;
  }

 private:
  std::shared_ptr<NativeWindow> w_;
};

// The AppHandle given to the shell; forwards to the app while it exists.
class GtkAppHandle final : public AppHandle {
 public:
  explicit GtkAppHandle(GtkApp* app) : app_(app) {}
  void post_main(std::function<void()> work) override;
  std::shared_ptr<WindowHandle> window(std::string_view label) override;
  void exit(int code) override;
  std::optional<std::string> build_window(const WindowSpec& spec) override;
  void prepare_web_content() override;

 private:
  GtkApp* app_;
};


class GtkApp final : public DesktopApp {
 public:
  explicit GtkApp(AppDefinition def) : def_(std::move(def)) {
    handle_ = std::make_shared<GtkAppHandle>(this);
    const char* config = g_get_user_config_dir();
    state_file_ = std::filesystem::path(config) / def_.identifier / ".window-state.json";
    states_ = load_window_states(state_file_);
    automation_ = std::getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;
  }

  std::optional<std::string> init_icons() {
    GList* list = nullptr;
    for (const auto& png : def_.icon_pngs) {
      GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
      if (!loader) break;
      bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()),
                                        png.size(), nullptr) &&
                gdk_pixbuf_loader_close(loader, nullptr);
      if (ok) {
        if (GdkPixbuf* pb = gdk_pixbuf_loader_get_pixbuf(loader))
          list = g_list_append(list, g_object_ref(pb));
      }
      g_object_unref(loader);
    }
    // A missing icon is not worth failing the start for.
    if (list) {
      gtk_window_set_default_icon_list(list);
      g_list_free_full(list, g_object_unref);
    }
    return std::nullopt;
  }

  [[noreturn]] void run() override {
    // Setup first, ahead of any socket traffic: automation asks for the main
    // window's view as soon as it connects.
    g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer data) -> gboolean {
          static_cast<GtkApp*>(data)->ready();
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
    // An interrupt or termination request ends the app the orderly way, so the
    // Exit handling still stops what the shell started.
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
      g_unix_signal_add(
          signal,
          [](gpointer data) -> gboolean {
            static_cast<GtkApp*>(data)->exit(0);
            return G_SOURCE_CONTINUE;
          },
          this);
    loop_running_ = true;
    gtk_main();
    finish();
  }

  // AppHandle operations.
  void post_main(std::function<void()> work) {
    auto* boxed = new std::function<void()>(std::move(work));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  std::shared_ptr<WindowHandle> window(std::string_view label) {
    auto it = windows_.find(std::string(label));
    if (it == windows_.end() || !it->second->alive) return nullptr;
    return std::make_shared<NativeWindowHandle>(it->second);
  }

  void exit(int code) {
    exit_code_ = code;
    if (!loop_running_) return;
    loop_running_ = false;
    gtk_main_quit();
  }

  std::optional<std::string> build_window(const WindowSpec& spec);
  void prepare_web_content() { warm_web_process(); }

  void on_menu_item(const MenuItem& item, const std::weak_ptr<NativeWindow>& owner);

 private:
  void ready() {
    if (def_.on_setup) {
      if (auto error = def_.on_setup(handle_, runtime_)) {
        log_line("Failed to setup app: " + *error);
        std::fflush(nullptr);
        _exit(101);
      }
    }
    if (def_.on_run_event) def_.on_run_event(*handle_, RunEvent::Ready);
    // Every window may have closed during setup.
    if (windows_.empty() && loop_running_ && built_any_) exit(0);
  }

  [[noreturn]] void finish() {
    for (auto& [label, w] : windows_) {
      capture_geometry(*w);
      remember(*w);
    }
    persist();
    if (def_.on_run_event) def_.on_run_event(*handle_, RunEvent::Exit);
    std::fflush(nullptr);
    // The web processes end with us; nothing else needs tearing down.
    _exit(exit_code_);
  }

  WebKitWebContext* context() {
    if (context_) return context_;
    const std::string id = def_.identifier;
    auto data_dir = std::filesystem::path(g_get_user_data_dir()) / id;
    auto cache_dir = std::filesystem::path(g_get_user_cache_dir()) / id;
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(),
        nullptr);
    context_ = WEBKIT_WEB_CONTEXT(
        g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, nullptr));
    g_object_unref(data);
    // A single console page: small caches keep the web process lean.
    webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    if (automation_) {
      webkit_web_context_set_automation_allowed(context_, TRUE);
      g_signal_connect(context_, "automation-started", G_CALLBACK(on_automation_started), this);
    }
    settings_ = webkit_settings_new();
    webkit_settings_set_hardware_acceleration_policy(settings_,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_developer_extras(settings_, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings_, TRUE);
    return context_;
  }

  // The web and network processes take a good part of start-up to launch and
  // are otherwise only asked for when the main window loads its page, the last
  // step of setup. A hidden view with a blank page launches them now, in
  // parallel with the rest of setup. The first window's view is made related to
  // it, so it shares that web process; the hidden view is dropped as soon as
  // that view has started its load, and the process stays for it.
  void warm_web_process() {
    if (warm_view_ || built_any_) return;
    WebKitWebContext* ctx = context();
    warm_view_ = WEBKIT_WEB_VIEW(g_object_ref_sink(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", ctx, "settings", settings_,
        "is-controlled-by-automation", automation_ ? TRUE : FALSE, nullptr)));
    webkit_web_view_load_uri(warm_view_, "about:blank");
  }

  // Takes the warmed view for a new view to relate to; the caller drops it.
  WebKitWebView* take_warm_view() { return std::exchange(warm_view_, nullptr); }

  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                    gpointer data) {
    auto* self = static_cast<GtkApp*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, self->def_.name.c_str());
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_view), self);
  }

  // Automation drives the windows the app opens itself, starting with the main one.
  static WebKitWebView* on_automation_view(WebKitAutomationSession*, gpointer data) {
    auto* self = static_cast<GtkApp*>(data);
    auto it = self->windows_.find("main");
    if (it == self->windows_.end()) return nullptr;
    return it->second->view;
  }


  void remember(NativeWindow& w) {
    if (!w.have_state) return;
    states_[w.spec.label] = w.state;
  }
  void persist() {
    if (auto error = save_window_states(state_file_, states_))
      log_line("could not save the window state: " + *error);
  }

  void window_destroyed(const std::shared_ptr<NativeWindow>& w) {
    capture_geometry(*w);
    w->alive = false;
    remember(*w);
    persist();
    windows_.erase(w->spec.label);
    if (windows_.empty()) exit(0);
  }

  // Size and position as last seen outside the maximised state.
  static void capture_geometry(NativeWindow& w) {
    if (w.state.maximized) return;
    gint x = 0, y = 0, width = 0, height = 0;
    gtk_window_get_position(GTK_WINDOW(w.window), &x, &y);
    gtk_window_get_size(GTK_WINDOW(w.window), &width, &height);
    if (width <= 0 || height <= 0) return;
    w.state.x = x;
    w.state.y = y;
    w.state.width = width;
    w.state.height = height;
    w.have_state = true;
  }

  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
    capture_geometry(*static_cast<NativeWindow*>(data));
    return FALSE;
  }

  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* w = static_cast<NativeWindow*>(data);
    w->state.maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    return FALSE;
  }

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data) {
    auto* w = static_cast<NativeWindow*>(data);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (w->spec.on_navigation && !w->spec.on_navigation(uri ? uri : "")) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    webkit_policy_decision_use(decision);
    return TRUE;
  }

  // The web view never opens a pop-up of its own: the handler decides instead.
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    auto* w = static_cast<NativeWindow*>(data);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (w->spec.on_new_window) w->spec.on_new_window(uri ? uri : "");
    return nullptr;
  }

  static void on_view_close(WebKitWebView*, gpointer data) {
    auto* w = static_cast<NativeWindow*>(data);
    if (w->alive) gtk_widget_destroy(w->window);
  }

  AppDefinition def_;
  // One local window's requests and event streams: two workers and two blocking
  // threads keep up with it, and every idle thread costs its stack and a malloc arena.
  Runtime runtime_{2, 2};
  std::shared_ptr<GtkAppHandle> handle_;
  std::map<std::string, std::shared_ptr<NativeWindow>> windows_;
  std::filesystem::path state_file_;
  WindowStates states_;
  WebKitWebContext* context_ = nullptr;
  WebKitSettings* settings_ = nullptr;
  WebKitWebView* warm_view_ = nullptr;
  bool automation_ = false;
  bool loop_running_ = false;
  bool built_any_ = false;
  int exit_code_ = 0;
};

void GtkAppHandle::post_main(std::function<void()> work) { app_->post_main(std::move(work)); }
std::shared_ptr<WindowHandle> GtkAppHandle::window(std::string_view label) {
  return app_->window(label);
}
void GtkAppHandle::exit(int code) {
  auto* app = app_;
  // Callable from tasks too; the loop is only ever stopped on the main thread.
  if (g_main_context_is_owner(g_main_context_default())) app->exit(code);
  else app->post_main([app, code] { app->exit(code); });
}
std::optional<std::string> GtkAppHandle::build_window(const WindowSpec& spec) {
  return app_->build_window(spec);
}
void GtkAppHandle::prepare_web_content() { app_->prepare_web_content(); }

std::string css_colour(const Rgba& c) {
  char text[96];
  std::snprintf(text, sizeof text,
                "window { background-color: rgba(%u, %u, %u, %.4f); }",
                c.red, c.green, c.blue, c.alpha / 255.0);
  return text;
}

std::optional<std::string> GtkApp::build_window(const WindowSpec& spec) {
  if (windows_.count(spec.label)) return "a window labelled " + spec.label + " is already open";
  auto w = std::make_shared<NativeWindow>();
  w->app = this;
  w->spec = spec;

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!window) return std::string("the window could not be created");
  w->window = window;
  gtk_window_set_title(GTK_WINDOW(window), spec.title.c_str());
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, css_colour(spec.background).c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  if (!spec.init_script.empty()) {
    WebKitUserScript* script = webkit_user_script_new(
        spec.init_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
  WebKitWebContext* ctx = context();
  WebKitWebView* warm = take_warm_view();
  // A related view shares the warm view's web process (and its context).
  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, warm ? "related-view" : "web-context",
      warm ? static_cast<gpointer>(warm) : static_cast<gpointer>(ctx), "user-content-manager",
      content, "settings", settings_, "is-controlled-by-automation", automation_ ? TRUE : FALSE,
      nullptr));
  g_object_unref(content);
  w->view = view;
  GdkRGBA bg{spec.background.red / 255.0, spec.background.green / 255.0,
             spec.background.blue / 255.0, spec.background.alpha / 255.0};
  webkit_web_view_set_background_color(view, &bg);

  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), w.get());
  g_signal_connect(view, "create", G_CALLBACK(on_create), w.get());
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), w.get());
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), w.get());
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), w.get());

  GtkAccelGroup* accel = gtk_accel_group_new();
  gtk_window_add_accel_group(GTK_WINDOW(window), accel);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  int bar_height = 0;
  if (!def_.menu.empty()) {
    std::weak_ptr<NativeWindow> owner = w;
    GtkWidget* bar = build_menu_bar(def_.menu, accel, [this, owner](const MenuItem& item) {
      on_menu_item(item, owner);
    });
    gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
    gtk_widget_show_all(bar);  // a hidden bar's items would not count in its height
    gtk_widget_get_preferred_height(bar, nullptr, &bar_height);
  }
  g_object_unref(accel);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(view), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);

  // The sizes asked for are the page's: the window adds its menu bar. The
  // minimum is the view's own, so the window can never squeeze the page below it.
  if (spec.min_size) gtk_widget_set_size_request(GTK_WIDGET(view), spec.min_size->width, spec.min_size->height);
  gtk_window_set_default_size(GTK_WINDOW(window), spec.size.width, spec.size.height + bar_height);

  // The saved geometry of this label (the whole window) wins over the sizes asked for.
  if (auto it = states_.find(spec.label); it != states_.end()) {
    const auto& s = it->second;
    int width = s.width, height = s.height;
    if (spec.min_size) {
      width = std::max(width, spec.min_size->width);
      height = std::max(height, spec.min_size->height + bar_height);
    }
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    gtk_window_move(GTK_WINDOW(window), s.x, s.y);
    if (s.maximized) gtk_window_maximize(GTK_WINDOW(window));
    w->state = s;
    w->have_state = true;
  }

  // The closure keeps the record alive until the widget has gone.
  auto* keep = new std::shared_ptr<NativeWindow>(w);
  g_signal_connect_data(
      window, "destroy",
      G_CALLBACK(+[](GtkWidget*, gpointer data) {
        auto& self = *static_cast<std::shared_ptr<NativeWindow>*>(data);
        self->app->window_destroyed(self);
      }),
      keep, [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<NativeWindow>*>(data); },
      GConnectFlags(0));

  windows_[spec.label] = w;
  built_any_ = true;
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(view, spec.url.c_str());
  if (warm) g_object_unref(warm);
  return std::nullopt;
}

// Standard items act on the window whose menu bar (or accelerator) was used.
void GtkApp::on_menu_item(const MenuItem& item, const std::weak_ptr<NativeWindow>& weak_owner) {
  if (!item.standard) {
    if (def_.on_menu_event) def_.on_menu_event(*handle_, item.id);
    return;
  }
  auto owner = weak_owner.lock();
  if (*item.standard == StandardItem::Quit) {
    exit(0);
    return;
  }
  if (!owner || !owner->alive) return;
  GtkWindow* window = GTK_WINDOW(owner->window);
  const char* editing = nullptr;
  switch (*item.standard) {
    case StandardItem::About:
      gtk_show_about_dialog(window, "program-name", def_.name.c_str(), "version",
                            def_.version.c_str(), nullptr);
      return;
    case StandardItem::Undo: editing = WEBKIT_EDITING_COMMAND_UNDO; break;
    case StandardItem::Redo: editing = WEBKIT_EDITING_COMMAND_REDO; break;
    case StandardItem::Cut: editing = WEBKIT_EDITING_COMMAND_CUT; break;
    case StandardItem::Copy: editing = WEBKIT_EDITING_COMMAND_COPY; break;
    case StandardItem::Paste: editing = WEBKIT_EDITING_COMMAND_PASTE; break;
    case StandardItem::SelectAll: editing = WEBKIT_EDITING_COMMAND_SELECT_ALL; break;
    case StandardItem::FullScreen: {
      GdkWindow* gdk = gtk_widget_get_window(owner->window);
      bool full = gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN);
      if (full) gtk_window_unfullscreen(window);
      else gtk_window_fullscreen(window);
      return;
    }
    case StandardItem::Maximize:
      if (gtk_window_is_maximized(window)) gtk_window_unmaximize(window);
      else gtk_window_maximize(window);
      return;
    case StandardItem::CloseWindow:
      gtk_window_close(window);
      return;
    default:
      return;
  }
  webkit_web_view_execute_editing_command(owner->view, editing);
}

// The tray and the notifications reach their hosts over the session bus, and
// connecting to it takes several round trips. Asked for here, the connection is
// made on GLib's worker thread while the display opens; the tray then finds it
// ready. The connection is the process's shared one either way: kept for the
// life of the process, as the tray keeps it.
void connect_session_bus_ahead() {
  g_bus_get(
      G_BUS_TYPE_SESSION, nullptr,
      [](GObject*, GAsyncResult* result, gpointer) {
        // Without a bus the tray meets the same failure itself and reports it.
        (void)g_bus_get_finish(result, nullptr);
      },
      nullptr);
}

}  // namespace

BuildResult build_desktop_app(AppDefinition definition) {
  reach_session_bus_first();  // before the settings below, which a bus started later would keep
  use_software_drawing();
  look_up_engine_libraries_first();
  connect_session_bus_ahead();
  // GDK's X11 backend is used from the main thread only; tasks go through post_main.
  if (!gtk_init_check(nullptr, nullptr)) return {nullptr, "cannot open the display"};
  g_set_prgname(definition.identifier.c_str());
  g_set_application_name(definition.name.c_str());
  auto app = std::make_unique<GtkApp>(std::move(definition));
  if (auto error = app->init_icons()) return {nullptr, *error};
  return {std::move(app), {}};
}

}  // namespace pelkrow
