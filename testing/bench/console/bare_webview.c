// pelkrow-bench-bare-webview: one GTK window holding one WebKitGTK web view of 1280 x 820
// on the address in PELKROW_BENCH_URL, with the web-view settings the shell uses (cache
// model, software drawing) and nothing else (no menu, tray, server or Supervisor): the
// engine's own floor in the console bench. It takes the toolkit's and engine's environment
// as it finds it, as a plain WebKitGTK program does.
// Under WEBKIT_INSPECTOR_SERVER it accepts a WebDriver session, as the shell does.
#include <webkit2/webkit2.h>

static WebKitWebView* view;

static WebKitWebView* on_create_web_view(WebKitAutomationSession* session, gpointer data) {
  (void)session;
  (void)data;
  return view;
}

static void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session, gpointer data) {
  (void)context;
  (void)data;
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "bare-webview");
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), NULL);
}

int main(int argc, char** argv) {
  const char* url = g_getenv("PELKROW_BENCH_URL");
  if (!url || !gtk_init_check(&argc, &argv)) return 2;
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  const gboolean automation = g_getenv("WEBKIT_INSPECTOR_SERVER") != NULL;
  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), NULL);
  }
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                      "is-controlled-by-automation", automation, NULL));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 820);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(view, url);
  gtk_main();
  return 0;
}
