/*
 * Builds a GTK menu bar from the model, one top-level entry with a submenu for each model entry.
 * Items become widgets in model order, with unwanted separators dropped along the way and a
 * trailing one removed at the end. Each widget that can be chosen owns a copy of its item and of
 * the callback, so neither the model nor the caller's function need outlive this call.
 */
#include "shell/platform/gtk/menu_bar.hpp"

#include "shell/platform/gtk/accelerator.hpp"

namespace pelkrow {

namespace {

struct Activation {
  MenuItem item;
  std::function<void(const MenuItem&)> callback;
};

}  // namespace

GtkWidget* build_menu_bar(const MenuModel& model, GtkAccelGroup* accel,
                          std::function<void(const MenuItem&)> on_activate) {
  GtkWidget* bar = gtk_menu_bar_new();
  for (const auto& sub : model) {
    GtkWidget* menu = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(menu), accel);
    bool last_was_separator = true;  // no separator at the top
    for (const auto& item : sub.items) {
      GtkWidget* widget = nullptr;
      if (item.standard) {
        const char* text = nullptr;
        switch (*item.standard) {
          case StandardItem::Separator:
            if (last_was_separator) continue;
            widget = gtk_separator_menu_item_new();
            break;
          case StandardItem::About: text = "About"; break;
          case StandardItem::Quit: text = "Quit"; break;
          case StandardItem::Undo: text = "Undo"; break;
          case StandardItem::Redo: text = "Redo"; break;
          case StandardItem::Cut: text = "Cut"; break;
          case StandardItem::Copy: text = "Copy"; break;
          case StandardItem::Paste: text = "Paste"; break;
          case StandardItem::SelectAll: text = "Select All"; break;
          case StandardItem::FullScreen: text = "Toggle Full Screen"; break;
          case StandardItem::Maximize: text = "Maximize"; break;
          case StandardItem::CloseWindow: text = "Close Window"; break;
          // Desktop-specific items without a counterpart here.
          case StandardItem::Services:
          case StandardItem::Hide:
          case StandardItem::HideOthers:
          case StandardItem::ShowAll:
          case StandardItem::BringAllToFront:
            continue;
        }
        // The item's own text wins over the default label; a separator already has its widget.
        if (!widget) widget = gtk_menu_item_new_with_label(item.text.empty() ? text : item.text.c_str());
      } else {
        widget = gtk_menu_item_new_with_label(item.text.c_str());
        gtk_widget_set_sensitive(widget, item.enabled);
        if (!item.accelerator.empty()) {
          if (auto text = gtk_accelerator_text(item.accelerator)) {
            guint key = 0;
            GdkModifierType mods{};
            gtk_accelerator_parse(text->c_str(), &key, &mods);
            // The parser leaves the key at 0 for text it cannot read. The shortcut emits the same
            // "activate" signal as a click, so both reach the handler below.
            if (key) gtk_widget_add_accelerator(widget, "activate", accel, key, mods, GTK_ACCEL_VISIBLE);
          }
        }
      }
      // Items skipped above leave the flag alone: in Copy, Separator, Hide, Separator, Paste the
      // second separator is still dropped, since Hide does not get here.
      last_was_separator = item.standard == StandardItem::Separator;
      if (!last_was_separator) {
        // GLib runs the delete function when the handler goes away with its widget, so the
        // allocation lives as long as the signal can fire.
        auto* action = new Activation{item, on_activate};
        g_signal_connect_data(
            widget, "activate",
            G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
              auto* a = static_cast<Activation*>(data);
              a->callback(a->item);
            }),
            action, [](gpointer data, GClosure*) { delete static_cast<Activation*>(data); },
            GConnectFlags(0));
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
    }
    // No separator at the bottom either.
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    // Doubled separators were dropped above, so at most one can trail. The list holds only
    // pointers, and freeing it leaves the widgets alone.
    if (GList* last = g_list_last(children); last && GTK_IS_SEPARATOR_MENU_ITEM(last->data))
      gtk_widget_destroy(GTK_WIDGET(last->data));
    g_list_free(children);

    GtkWidget* top = gtk_menu_item_new_with_label(sub.title.c_str());
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), menu);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
  }
  return bar;
}

}  // namespace pelkrow
