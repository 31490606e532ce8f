/*
 * Decides whether the update task runs and connects it with the rest of the app. The endpoint
 * templates come from settings carried in the build, while the user's config picks the channel or
 * turns checking off. start_updates makes its checks in turn, and a failed one logs a line and
 * returns with the slot untouched. Once all pass, the task and the slot get the same state,
 * through which the exit hook later finds the waiting work.
 */
#include "shell/app/update_wiring.hpp"

#include "shell/app/resource_folder.hpp"
#include "shell/common/log.hpp"
#include "shell/updater/build_config.hpp"
#include "shell/updater/update_settings.hpp"
#include "shell/updater/update_task.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/json/parse.hpp>

#include <fstream>
#include <iterator>

namespace pelkrow {

namespace {

// Text that is not JSON and JSON that is not an object both give none; the error code keeps parse
// from throwing on malformed text.
std::optional<boost::json::object> build_plugin_settings() {
  boost::system::error_code ec;
  auto value = boost::json::parse(updater_build().plugin_settings, ec);
  if (ec || !value.is_object()) return std::nullopt;
  return value.as_object();
}

// Test builds name a folder whose ca.pem they trust and whose connect-to
// lines redirect connections; the shipped build names none.
FetchTrust test_trust() {
  FetchTrust trust;
  const auto seam = updater_build().test_seam_dir;
  if (seam.empty()) return trust;
  const std::filesystem::path dir(seam);
  trust.ca_file = (dir / "ca.pem").string();
  // If the connect-to file cannot be opened, the loop body does not run and no redirects are
  // added.
  std::ifstream rules(dir / "connect-to");
  for (std::string line; std::getline(rules, line);)
    if (!line.empty()) trust.connect_to.push_back(line);
  return trust;
}

std::shared_ptr<UpdateService> make_service(const std::shared_ptr<AppHandle>& app,
                                            const std::optional<std::filesystem::path>& app_folder) {
  SignedUpdateConfig config;
  // Each level is checked for presence and type, so a setting of another shape leaves public_key
  // at its default instead of throwing.
  if (auto plugins = build_plugin_settings())
    if (const auto* key = plugins->if_contains("updater"); key && key->is_object())
      if (const auto* text = key->as_object().if_contains("pubkey"); text && text->is_string())
        config.public_key = std::string(text->as_string());
  config.current_version = std::string(updater_build().app_version);
  config.platform = std::string(updater_build().platform);
  config.app_folder = app_folder;
  // The captured pointer keeps the app handle alive for as long as the service may need to end the
  // app.
  config.end_app = [app] { app->exit(0); };
  config.trust = test_trust();
  return make_signed_update_service(std::move(config));
}

std::string joined_urls(const std::vector<boost::urls::url>& urls) {
  std::string text;
  for (const auto& url : urls) {
    if (!text.empty()) text += ", ";
    text += url.buffer();
  }
  return text;
}

}  // namespace

std::optional<std::filesystem::path> running_app_folder() {
  // This is the executable's own folder, not the one resource_folder may choose: for
  // /usr/bin/pelkrow-desktop it is /usr/bin.
  if (auto executable = current_executable()) return executable->parent_path();
  return std::nullopt;
}

UpdateSettingsResult updater_settings_from_build() {
  auto plugins = build_plugin_settings();
  if (!plugins) return std::string("the build's plugin settings do not read");
  return updater_settings_from_config(*plugins);
}

void start_updates(const std::shared_ptr<AppHandle>& app, Runtime& runtime,
                   const std::vector<std::string>& templates,
                   const std::shared_ptr<Supervisor>& supervisor,
                   const std::shared_ptr<UpdateStateSlot>& slot,
                   const std::optional<std::filesystem::path>& app_folder) {
  const auto settings = read_user_update_settings(supervisor->home());
  if (!settings.check) {
    log_line("updates: checking is off ([updates] check = false)");
    return;
  }
  std::vector<boost::urls::url> urls;
  // A single endpoint that gives an error ends the whole step, so the task is not started with a
  // partial list.
  for (const auto& endpoint_template : templates) {
    auto url = endpoint_for_channel(endpoint_template, settings.channel);
    if (auto* error = std::get_if<std::string>(&url)) {
      log_line("updates: off: " + one_line(*error));
      return;
    }
    urls.push_back(std::move(std::get<boost::urls::url>(url)));
  }
  // An install known to fail (a build tree, a folder the user cannot write)
  // is not worth a download, nor a stopped Supervisor.
  auto service = make_service(app, app_folder);
  if (auto blocked = service->install_blocker()) {
    log_line("updates: off: " + one_line(*blocked));
    return;
  }
  log_line("updates: " + std::string(channel_word(settings.channel)) + " channel, signed updates from " +
           one_line(joined_urls(urls)));

  auto state = std::make_shared<UpdateState>();
  // Moved only now, because the log line before this still needed the list.
  state->endpoint_urls = std::move(urls);
  state->home = supervisor->home();
  state->supervisor = supervisor;
  state->service = std::move(service);
  state->executor = runtime.executor();
  // A plain pointer: the runtime owns the pool and must outlive the use of this state.
  state->blocking = &runtime.blocking_pool();
  state->timing = updater_build().timing;
  boost::asio::co_spawn(runtime.executor(), updater_task(state), boost::asio::detached);
  slot->fill(state);
}

std::function<void()> install_on_quit_hook(std::shared_ptr<UpdateStateSlot> slot) {
  return [slot = std::move(slot)] {
    // The slot is read when the hook is called, not when it is made, since start-up creates the
    // hook before set-up can fill the slot. While the slot is empty the call does nothing.
    if (auto state = slot->get()) install_on_quit(state);
  };
}

}  // namespace pelkrow
