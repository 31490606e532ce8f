#include "shell/platform/indicator/indicator_tray.hpp"

#include "shell/platform/indicator/gtk_tray_menu.hpp"
#include "shell/platform/indicator/icon_files.hpp"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

namespace pelkrow {
namespace {

using MenuHandler = TrayMenuHandler;

class IndicatorTray : public TrayIcon {
 public:
  IndicatorTray(AppIndicator* indicator, std::unique_ptr<TrayIconFiles> files,
                std::shared_ptr<MenuHandler> handler)
      : indicator_(indicator), files_(std::move(files)), handler_(std::move(handler)) {
    app_indicator_set_icon_theme_path(indicator_, files_->folder().c_str());
  }

  ~IndicatorTray() override {
    // GTK objects may only be released on the main thread; elsewhere (the
    // runtime winding down at exit) they are left to the process's end.
    if (!g_main_context_is_owner(g_main_context_default())) return;
    if (menu_) g_object_unref(menu_);
    g_object_unref(indicator_);
  }

  std::optional<std::string> set_image(const TrayImage& image) override {
    auto written = files_->write(image);
    if (!written.error.empty()) return written.error;
    app_indicator_set_icon_full(indicator_, written.name.c_str(), "Pelkrow");
    return std::nullopt;
  }

  std::optional<std::string> set_tooltip(std::string_view text) override {
    // The item has no tooltip of its own; hosts show the title instead.
    const std::string title(text);
    app_indicator_set_title(indicator_, title.c_str());
    return std::nullopt;
  }

  std::optional<std::string> set_menu(const TrayMenu& items) override {
    // A new menu would give every item a new id on the bus, and a desktop
    // that clicks an id it read a moment earlier would miss: the items that
    // stay are changed in place.
    if (menu_ && update_gtk_tray_menu(menu_, shown_, items, handler_)) {
      shown_ = items;
      return std::nullopt;
    }
    GtkWidget* menu = build_gtk_tray_menu(items, handler_);
    app_indicator_set_menu(indicator_, GTK_MENU(menu));
    if (menu_) g_object_unref(menu_);
    menu_ = menu;
    shown_ = items;
    return std::nullopt;
  }

 private:
  AppIndicator* indicator_;
  GtkWidget* menu_ = nullptr;
  TrayMenu shown_;  // what menu_ shows
  std::unique_ptr<TrayIconFiles> files_;
  std::shared_ptr<MenuHandler> handler_;
};

}  // namespace

TrayItemResult make_indicator_tray(NewTrayItem item) {
  if (!gdk_display_get_default()) return {nullptr, "no display"};
  std::string error;
  auto files = TrayIconFiles::create(error);
  if (!files) return {nullptr, error};

  AppIndicator* indicator = app_indicator_new(item.id.c_str(), "",
                                              APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  if (!indicator) return {nullptr, "the indicator could not be made"};

  auto handler = std::make_shared<MenuHandler>(std::move(item.on_menu_event));
  auto tray = std::make_shared<IndicatorTray>(indicator, std::move(files), std::move(handler));
  if (auto failed = tray->set_image(item.icon)) return {nullptr, *failed};
  (void)tray->set_tooltip(item.tooltip);
  if (auto failed = tray->set_menu(item.menu)) return {nullptr, *failed};
  app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
  return {std::move(tray), {}};
}

}  // namespace pelkrow
