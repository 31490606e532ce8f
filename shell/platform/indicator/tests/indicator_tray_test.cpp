/*
 * Drives real GTK menus: builds them, updates them in place and activates entries, then compares
 * labels, sensitivity, widget pointers and the ids that reached the handler. An unchanged pointer
 * is the sign that an entry kept its widget. The menu tests own the reference they get from the
 * builder and drop it at the end. The last test makes a whole tray item and then calls its setters
 * again.
 */
#include "shell/platform/indicator/gtk_tray_menu.hpp"
#include "shell/platform/indicator/indicator_tray.hpp"

#include "shell/tray/tray_image.hpp"
#include "shell/tray/tray_menu.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

namespace pelkrow {
namespace {

// These need a display; without one GTK cannot start and they are skipped.
class IndicatorTray : public testing::Test {
 protected:
  void SetUp() override {
    // A skip raised here also keeps the test body from running, so no GTK widget is made before
    // GTK has started.
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
  }
};

TEST_F(IndicatorTray, MenuShowsTheItemsAndDeliversClicks) {
  std::vector<std::string> clicked;
  // The handler holds clicked by reference, so the vector must outlive any activation. Activating
  // emits the signal at once, and no main loop has to run.
  auto handler = std::make_shared<TrayMenuHandler>(
      [&](const std::string& id) { clicked.push_back(id); });
  GtkWidget* menu =
      build_gtk_tray_menu(build_tray_menu({TrayState::needs_you(3), true, true}), handler);

  std::vector<std::string> shown;
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* at = children; at; at = at->next) {
    auto* widget = GTK_WIDGET(at->data);
    // A separator is a menu item too, so it is sorted out before labels are read.
    if (GTK_IS_SEPARATOR_MENU_ITEM(widget)) {
      shown.push_back("---");
      continue;
    }
    const std::string label = gtk_menu_item_get_label(GTK_MENU_ITEM(widget));
    shown.push_back(label + (gtk_widget_get_sensitive(widget) ? "" : " (off)"));
    if (label == "Resume all agents" || label == "Quit Pelkrow")
      gtk_menu_item_activate(GTK_MENU_ITEM(widget));
  }
  // This frees the list nodes alone; the widgets still belong to the menu.
  g_list_free(children);
  g_object_unref(menu);

  EXPECT_EQ(shown, (std::vector<std::string>{
                       "3 items need you \u00b7 workers paused (off)", "---", "Open Pelkrow",
                       "Open the inbox (3)", "---", "Resume all agents", "Stop all agents", "---",
                       "Quit Pelkrow"}));
  // Ids arrive in the order the loop met the entries, resume before quit.
  EXPECT_EQ(clicked, (std::vector<std::string>{"tray-resume", "tray-quit"}));
}

std::vector<GtkWidget*> widgets_of(GtkWidget* menu) {
  std::vector<GtkWidget*> widgets;
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* at = children; at; at = at->next) widgets.push_back(GTK_WIDGET(at->data));
  g_list_free(children);
  return widgets;
}

TEST_F(IndicatorTray, UpdatesKeepTheWidgetsOfTheItemsThatStay) {
  std::vector<std::string> clicked;
  auto handler = std::make_shared<TrayMenuHandler>(
      [&](const std::string& id) { clicked.push_back(id); });
  const TrayMenu first = build_tray_menu({TrayState::not_running(), false, true});
  GtkWidget* menu = build_gtk_tray_menu(first, handler);
  const auto before = widgets_of(menu);

  // A count arrives: texts and enabled flags change on the same widgets.
  const TrayMenu counted = build_tray_menu({TrayState::needs_you(6), false, true});
  ASSERT_TRUE(update_gtk_tray_menu(menu, first, counted, handler));
  auto after = widgets_of(menu);
  // These are pointers, so equality means that no entry was rebuilt or moved.
  EXPECT_EQ(after, before);
  EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(after[3])), "Open the inbox (6)");
  EXPECT_TRUE(gtk_widget_get_sensitive(after[3]));
  EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(after[0])), "6 items need you");

  // Pause becomes resume: that entry alone is a new widget, shown, and runs
  // the new command.
  const TrayMenu paused = build_tray_menu({TrayState::needs_you(6), true, true});
  ASSERT_TRUE(update_gtk_tray_menu(menu, counted, paused, handler));
  after = widgets_of(menu);
  ASSERT_EQ(after.size(), before.size());
  // Entry 5, after the status line, a separator, the two open entries and another separator, is
  // the one that must differ. There both sides of the comparison are false; elsewhere both are
  // true.
  for (std::size_t i = 0; i < after.size(); ++i)
    EXPECT_EQ(after[i] == before[i], i != 5) << i;
  EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(after[5])), "Resume all agents");
  // The builder shows its widgets together, but a replacement comes later and has to be shown by
  // itself.
  EXPECT_TRUE(gtk_widget_get_visible(after[5]));
  gtk_menu_item_activate(GTK_MENU_ITEM(after[5]));
  // The kept entry still carries the id it was built with, although its label has changed since.
  gtk_menu_item_activate(GTK_MENU_ITEM(after[3]));
  EXPECT_EQ(clicked, (std::vector<std::string>{"tray-resume", "tray-inbox"}));

  // Menus that cannot be matched entry by entry are left alone.
  EXPECT_FALSE(update_gtk_tray_menu(menu, paused, {{"tray-quit", "Quit Pelkrow", true}}, handler));
  // The other menu has one entry against nine here, and the refusal must leave the same nine
  // widgets in the same order.
  EXPECT_EQ(widgets_of(menu), after);
  g_object_unref(menu);
}

TEST_F(IndicatorTray, ItemIsMadeAndUpdated) {
  const TraySnapshot snapshot{TrayState::not_running(), false, true};
  // Making the item already sets its image, title and menu, so the calls below test changes to a
  // live item.
  TrayItemResult made = make_indicator_tray(
      {"pelkrow-test", tray_icon_image(snapshot.state), tray_tooltip(snapshot),
       build_tray_menu(snapshot), [](const std::string&) {}});
  ASSERT_TRUE(made.tray) << made.error;
  // The setters return an error text on failure, so an empty result, which reads as false, is
  // success.
  EXPECT_FALSE(made.tray->set_image(tray_icon_image(TrayState::clear())));
  EXPECT_FALSE(made.tray->set_tooltip("Pelkrow: Nothing needs you"));
  // The item has a menu by now, so this call tries the in-place update before it would build a new
  // one.
  EXPECT_FALSE(made.tray->set_menu(build_tray_menu({TrayState::clear(), false, true})));
}

}  // namespace
}  // namespace pelkrow
