// pelkrow-test-host: serves the web console and the proxy exactly as the app
// does (real session, guard, router, proxy, Supervisor control), with no window.
//
//   PELKROW_HOME=/tmp/home pelkrow-test-host
//   -> prints "session-link: http://127.0.0.1:PORT/__pelkrow/session?nonce=..."
//   serves until standard input closes or SIGTERM/SIGINT arrives.
//
// Notifications the console asks for are printed as "notification: {title}\t{body}".
#include "shell/common/log.hpp"
#include "shell/common/process_guards.hpp"
#include "shell/runtime/runtime.hpp"
#include "shell/server/server.hpp"
#include "shell/supervisor/supervisor.hpp"
#ifdef PELKROW_TEST_HOST_WITH_BUNDLE
#include "bundle/file_lookup.hpp"
#endif

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

using namespace pelkrow;

class StdoutNotifier : public Notifier {
 public:
  NotifyOutcome notify(const std::string& title, const std::string& body) override {
    std::lock_guard<std::mutex> hold(lock_);
    std::cout << "notification: " << title << '\t' << body << std::endl;
    return {NotifyKind::Shown, ""};
  }

 private:
  std::mutex lock_;
};

std::optional<Asset> fallback_page(std::string_view) {
  return Asset{"<!doctype html><meta charset=utf-8><title>Pelkrow test host</title><p>No console bundle.</p>",
               "text/html"};
}

std::filesystem::path home_folder() {
  const char* env = std::getenv("PELKROW_HOME");
  std::filesystem::path home = (env && *env) ? std::filesystem::path(env) : std::filesystem::path(".pelkrow");
  return std::filesystem::absolute(home);
}

}  // namespace

int main() {
  guard_standard_streams();
  raise_descriptor_limit();
  // SIGTERM and SIGINT are taken by sigwait below, on this thread only.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  const auto home = home_folder();
  log_line("Pelkrow home: " + home.string());
  Runtime runtime;

  auto opened = open_loopback_listener(runtime.io());
  if (auto* error = std::get_if<std::string>(&opened)) {
    log_line("cannot listen on 127.0.0.1: " + *error);
    return 1;
  }
  auto& listener = std::get<LoopbackListener>(opened);
  const unsigned short port = listener.port;

  auto supervisor = supervisor_launch_plan(home, std::nullopt);
  auto session = make_session_state(port);
  auto state = std::make_shared<ProxyState>();
  state->csp = make_csp(port);
  state->discover = discover_in(home);
#ifdef PELKROW_TEST_HOST_WITH_BUNDLE
  state->assets = std::make_shared<EmbeddedAssets>(&lookup_embedded);
#else
  state->assets = std::make_shared<EmbeddedAssets>(&fallback_page);
#endif
  (void)&fallback_page;
  state->supervisor = make_supervisor_control(supervisor);
  state->session = session;
  state->notifier = std::make_shared<StdoutNotifier>();
  boost::asio::co_spawn(runtime.executor(),
                        serve_proxy(std::move(listener.acceptor), state, runtime.blocking_pool()),
                        boost::asio::detached);

  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  log_line("serving the UI on " + base + "/");
  std::cout << "session-link: " << base << new_session_link(*session) << std::endl;

  // End of standard input asks for the same orderly stop as SIGTERM.
  std::thread stdin_watch([] {
    char buf[256];
    while (::read(STDIN_FILENO, buf, sizeof buf) > 0) {
    }
    ::kill(::getpid(), SIGTERM);
  });
  stdin_watch.detach();

  int signal = 0;
  sigwait(&stop_signals, &signal);
  runtime.shutdown();
  supervisor->stop();  // only a Supervisor this host started itself
  return 0;
}
