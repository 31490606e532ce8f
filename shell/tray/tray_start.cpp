/*
 * Creates the tray item in its not-running state and hands it to a detached poller coroutine,
 * while menu clicks go to on_tray_menu_event.
 */
#include "shell/tray/tray_start.hpp"

#include "shell/common/log.hpp"
#include "shell/tray/tray_commands.hpp"
#include "shell/tray/tray_image.hpp"
#include "shell/tray/tray_menu.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

namespace pelkrow {

bool start_tray(const std::shared_ptr<AppHandle>& app, const boost::asio::any_io_executor& tasks,
                const std::filesystem::path& home, const MakeTrayItem& make_item,
                TrayPollerOptions options) {
  const TraySnapshot initial{TrayState::not_running(), false, main_window_visible(*app)};
  // The cell starts with the same snapshot the item is drawn from, so the first pass redraws only
  // if the poll found something else.
  auto cell = std::make_shared<TrayCell>(initial);

  NewTrayItem item;
  item.id = "pelkrow";
  item.icon = tray_icon_image(initial.state);
  item.tooltip = tray_tooltip(initial);
  item.menu = build_tray_menu(initial);
  item.on_menu_event = [app, tasks, home](const std::string& id) {
    on_tray_menu_event(app, tasks, home, id);
  };
  TrayItemResult made = make_item(std::move(item));
  if (!made.tray) {
    log_line("no tray item: " + (made.error.empty() ? std::string("unknown error") : made.error));
    return false;
  }
  // Nothing awaits the detached poller; its shared pointers keep the app, the tray and the cell
  // alive while it runs.
  boost::asio::co_spawn(tasks, tray_poller(app, std::move(made.tray), std::move(cell), home, options),
                        boost::asio::detached);
  return true;
}

}  // namespace pelkrow
