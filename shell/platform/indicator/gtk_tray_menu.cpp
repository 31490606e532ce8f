#include "shell/platform/indicator/gtk_tray_menu.hpp"

namespace pelkrow {
namespace {

// What one item's "activate" signal carries; freed with the item.
struct ActivateData {
  std::shared_ptr<TrayMenuHandler> handler;
  std::string id;
};

void on_activate(GtkMenuItem*, gpointer data) {
  auto* activate = static_cast<ActivateData*>(data);
  if (*activate->handler) (*activate->handler)(activate->id);
}

void free_activate_data(gpointer data, GClosure*) { delete static_cast<ActivateData*>(data); }

}  // namespace

GtkWidget* build_gtk_tray_menu(const TrayMenu& items, std::shared_ptr<TrayMenuHandler> handler) {
  GtkWidget* menu = gtk_menu_new();
  g_object_ref_sink(menu);
  for (const auto& item : items) {
    // Plain labels: no mnemonic underscores are read from the texts.
    GtkWidget* widget = item.separator() ? gtk_separator_menu_item_new()
                                         : gtk_menu_item_new_with_label(item.text.c_str());
    if (!item.separator()) {
      gtk_widget_set_sensitive(widget, item.enabled);
      g_signal_connect_data(widget, "activate", G_CALLBACK(on_activate),
                            new ActivateData{handler, item.id}, free_activate_data,
                            GConnectFlags(0));
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
  }
  gtk_widget_show_all(menu);
  return menu;
}

}  // namespace pelkrow
