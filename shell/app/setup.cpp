/*
 * Brings up the parts of the running app and links them through shared objects. The listener's
 * port goes into the session, the csp and the base URL, so these are made after it is open. The
 * session given to the proxy state is also the one that makes the link the main window opens. An
 * error text returned from any step skips the steps after it.
 */
#include "shell/app/setup.hpp"

#include "shell/app/tray_wiring.hpp"
#include "shell/app/update_wiring.hpp"
#include "shell/common/log.hpp"
#include "shell/platform/gtk/notifications.hpp"
#include "shell/server/server.hpp"
#include "shell/supervisor/endpoint.hpp"
#include "shell/window/open_external.hpp"
#include "shell/window/windows.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include <variant>

namespace pelkrow {

std::optional<std::string> on_setup(const std::shared_ptr<AppHandle>& app, Runtime& runtime,
                                    const SetupInputs& in) {
  const std::filesystem::path home = in.supervisor->home();

  // Without endpoint templates start-up has already said why updates are off.
  if (in.update_templates)
    start_updates(app, runtime, *in.update_templates, in.supervisor, in.update_slot);

  // A failure here returns before a proxy, tray or window exists, though the update task may
  // already be running.
  auto opened = open_loopback_listener(runtime.io());
  if (auto* error = std::get_if<std::string>(&opened)) return *error;
  auto& listener = std::get<LoopbackListener>(opened);
  const unsigned short port = listener.port;
  // The web processes launch while the rest of setup runs. Only now: they take
  // descriptors, and with too few of them the listener's failure is the one to
  // report.
  app->prepare_web_content();

  auto session = make_session_state(port);

  auto state = std::make_shared<ProxyState>();
  state->csp = make_csp(port);
  state->discover = discover_in(home);
  // The lambda holds its own reference to the context, so lookups do not depend on the lifetime of
  // the setup inputs.
  state->assets = std::make_shared<EmbeddedAssets>(
      [context = in.context](std::string_view path) { return context->asset(path); });
  state->supervisor = make_supervisor_control(in.supervisor);
  state->session = session;
  state->notifier = make_desktop_notifier();
  // The state is filled completely before this point, because the coroutine may run as soon as it
  // is spawned. Set-up does not wait for it.
  boost::asio::co_spawn(runtime.executor(),
                        serve_proxy(std::move(listener.acceptor), state, runtime.blocking_pool()),
                        boost::asio::detached);

  const std::string base_text = "http://127.0.0.1:" + std::to_string(port) + "/";
  auto base = boost::urls::parse_uri(base_text);
  if (!base) return "the base URL does not parse: " + base.error().message();
  log_line("serving the UI on " + std::string(base->buffer()));

  install_tray(app, runtime, home);

  const std::string link_text = new_session_link(*session);
  // The link is only a relative reference; resolving it against the base gives the window an
  // absolute URL on the loopback server.
  auto link = boost::urls::parse_relative_ref(link_text);
  if (!link) return "the session link does not parse: " + link.error().message();
  boost::urls::url main_url;
  if (auto joined = boost::urls::resolve(*base, *link, main_url); !joined)
    return "the session link cannot be joined: " + joined.error().message();

  WindowContext ctx{app, runtime.executor(), [](const std::string& url) { open_external(url); }};
  // The window comes last, when the listener is open and the server is spawned, so its first
  // request has something to connect to.
  WindowSpec spec = build_webview_window(ctx, kMainWindowLabel, std::string(main_url.buffer()));
  spec.size = kMainWindowSize;
  spec.min_size = kMainWindowMinSize;
  if (auto error = app->build_window(spec)) return *error;
  return std::nullopt;
}

}  // namespace pelkrow
