/*
 * Turns a click on a tray item into its effect. Window items and quit act at once on the app
 * handle, while pause, resume, stop and start become detached coroutines that look up the
 * Supervisor, send one request and log only if nothing came back. The two sides share no state, so
 * a click neither waits for a request nor learns how it went.
 */
#include "shell/tray/tray_commands.hpp"

#include "shell/common/log.hpp"
#include "shell/supervisor/endpoint.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>

namespace pelkrow {

namespace asio = boost::asio;
using boost::beast::http::verb;

void show_main_window(AppHandle& app, std::optional<std::string_view> hash) {
  auto window = app.window("main");
  if (!window) return;
  window->show();
  window->unminimize();
  window->set_focus();
  if (hash) {
    // Written as a JSON string so the page gets the text, never code.
    const std::string quoted =
        boost::json::serialize(boost::json::string(boost::json::string_view(hash->data(), hash->size())));
    (void)window->eval("window.location.hash = " + quoted + ";");
  }
}

asio::awaitable<void> pause_resume_request(std::filesystem::path home, std::string path,
                                           RequestLimits limits) {
  // Read again for each click, so the request goes to the Supervisor announced now, not to one
  // remembered from before.
  auto endpoint = read_discovery(home);
  if (!endpoint) co_return;
  // Made apart from the co_await: GCC 12 may destroy temporaries there twice.
  auto request = supervisor_api_request(*endpoint, verb::post, std::move(path), limits);
  auto answer = co_await std::move(request);
  if (!answer) log_line("tray: the pause/resume request failed");
}

asio::awaitable<void> killswitch_request(std::filesystem::path home, verb method,
                                         RequestLimits limits) {
  auto endpoint = read_discovery(home);
  // No Supervisor is announced, so there is nothing to send to; the click ends without a log line.
  if (!endpoint) co_return;
  auto request = supervisor_api_request(*endpoint, method, "/killswitch", limits);
  auto answer = co_await std::move(request);
  if (!answer) log_line("tray: the Stop all request failed");
}

void on_tray_menu_event(const std::shared_ptr<AppHandle>& app,
                        const asio::any_io_executor& tasks, const std::filesystem::path& home,
                        std::string_view id) {
  // An id that matches no branch, such as that of the status line, does nothing.
  if (id == "tray-open") {
    show_main_window(*app, std::nullopt);
  } else if (id == "tray-inbox") {
    show_main_window(*app, "#/inbox");
  } else if (id == "tray-quit") {
    app->exit(0);
  } else if (id == "tray-pause") {
    // The coroutine takes its path and string by value, so the task owns them and home need not
    // outlive this call.
    asio::co_spawn(tasks, pause_resume_request(home, "/workers/pause"), asio::detached);
  } else if (id == "tray-resume") {
    asio::co_spawn(tasks, pause_resume_request(home, "/workers/resume"), asio::detached);
  } else if (id == "tray-stop-all") {
    asio::co_spawn(tasks, killswitch_request(home, verb::post), asio::detached);
  } else if (id == "tray-start") {
    asio::co_spawn(tasks, killswitch_request(home, verb::delete_), asio::detached);
  }
}

}  // namespace pelkrow
