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

GtkWidget* new_item_widget(const TrayMenuItem& item,
                           const std::shared_ptr<TrayMenuHandler>& handler) {
  if (item.separator()) return gtk_separator_menu_item_new();
  // Plain labels: no mnemonic underscores are read from the texts.
  GtkWidget* widget = gtk_menu_item_new_with_label(item.text.c_str());
  gtk_widget_set_sensitive(widget, item.enabled);
  g_signal_connect_data(widget, "activate", G_CALLBACK(on_activate),
                        new ActivateData{handler, item.id}, free_activate_data,
                        GConnectFlags(0));
  return widget;
}

}  // namespace

GtkWidget* build_gtk_tray_menu(const TrayMenu& items, std::shared_ptr<TrayMenuHandler> handler) {
  GtkWidget* menu = gtk_menu_new();
  g_object_ref_sink(menu);
  for (const auto& item : items)
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), new_item_widget(item, handler));
  gtk_widget_show_all(menu);
  return menu;
}

bool update_gtk_tray_menu(GtkWidget* menu, const TrayMenu& shown, const TrayMenu& next,
                          const std::shared_ptr<TrayMenuHandler>& handler) {
  const auto edits = tray_menu_edits(shown, next);
  if (!edits) return false;
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  const bool matches = g_list_length(children) == next.size();
  if (matches) {
    GList* at = children;
    for (std::size_t i = 0; i < next.size(); ++i, at = at->next) {
      auto* widget = GTK_WIDGET(at->data);
      const auto& item = next[i];
      switch ((*edits)[i]) {
        case TrayMenuEdit::Keep:
          break;
        case TrayMenuEdit::Update:
          // Only what changed is set: the exported menu reports each change.
          if (shown[i].text != item.text)
            gtk_menu_item_set_label(GTK_MENU_ITEM(widget), item.text.c_str());
          if (shown[i].enabled != item.enabled) gtk_widget_set_sensitive(widget, item.enabled);
          break;
        case TrayMenuEdit::Replace: {
          // Another item, another widget: a click meant for the old one must
          // not run the new one's command.
          gtk_container_remove(GTK_CONTAINER(menu), widget);
          GtkWidget* replacement = new_item_widget(item, handler);
          gtk_menu_shell_insert(GTK_MENU_SHELL(menu), replacement, static_cast<gint>(i));
          gtk_widget_show(replacement);
          break;
        }
      }
    }
  }
  g_list_free(children);
  return matches;
}

}  // namespace pelkrow
