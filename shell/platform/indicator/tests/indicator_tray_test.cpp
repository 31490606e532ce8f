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
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
  }
};

TEST_F(IndicatorTray, MenuShowsTheItemsAndDeliversClicks) {
  std::vector<std::string> clicked;
  auto handler = std::make_shared<TrayMenuHandler>(
      [&](const std::string& id) { clicked.push_back(id); });
  GtkWidget* menu =
      build_gtk_tray_menu(build_tray_menu({TrayState::needs_you(3), true, true}), handler);

  std::vector<std::string> shown;
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* at = children; at; at = at->next) {
    auto* widget = GTK_WIDGET(at->data);
    if (GTK_IS_SEPARATOR_MENU_ITEM(widget)) {
      shown.push_back("---");
      continue;
    }
    const std::string label = gtk_menu_item_get_label(GTK_MENU_ITEM(widget));
    shown.push_back(label + (gtk_widget_get_sensitive(widget) ? "" : " (off)"));
    if (label == "Resume all agents" || label == "Quit Pelkrow")
      gtk_menu_item_activate(GTK_MENU_ITEM(widget));
  }
  g_list_free(children);
  g_object_unref(menu);

  EXPECT_EQ(shown, (std::vector<std::string>{
                       "3 items need you \u00b7 workers paused (off)", "---", "Open Pelkrow",
                       "Open the inbox (3)", "---", "Resume all agents", "Stop all agents", "---",
                       "Quit Pelkrow"}));
  EXPECT_EQ(clicked, (std::vector<std::string>{"tray-resume", "tray-quit"}));
}

TEST_F(IndicatorTray, ItemIsMadeAndUpdated) {
  const TraySnapshot snapshot{TrayState::not_running(), false, true};
  TrayItemResult made = make_indicator_tray(
      {"pelkrow-test", tray_icon_image(snapshot.state), tray_tooltip(snapshot),
       build_tray_menu(snapshot), [](const std::string&) {}});
  ASSERT_TRUE(made.tray) << made.error;
  EXPECT_FALSE(made.tray->set_image(tray_icon_image(TrayState::clear())));
  EXPECT_FALSE(made.tray->set_tooltip("Pelkrow: Nothing needs you"));
  EXPECT_FALSE(made.tray->set_menu(build_tray_menu({TrayState::clear(), false, true})));
}

}  // namespace
}  // namespace pelkrow
