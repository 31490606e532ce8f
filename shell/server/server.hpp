#pragma once
// The loopback server, as the setup hook starts it.
//
//   auto opened = pelkrow::open_loopback_listener(runtime.io());
//   if (auto* error = std::get_if<std::string>(&opened)) { /* setup fails with *error */ }
//   auto& listener = std::get<pelkrow::LoopbackListener>(opened);
//   auto session = pelkrow::make_session_state(listener.port);   // cookie name + secret
//   auto state = std::make_shared<pelkrow::ProxyState>();
//   state->csp = pelkrow::make_csp(listener.port);
//   state->discover = pelkrow::discover_in(home);
//   state->assets = std::make_shared<pelkrow::EmbeddedAssets>(lookup);
//   state->supervisor = control;   state->session = session;   state->notifier = notifier;
//   boost::asio::co_spawn(runtime.executor(),
//       pelkrow::serve_proxy(std::move(listener.acceptor), state, runtime.blocking_pool()),
//       boost::asio::detached);
//   log_line("serving the UI on http://127.0.0.1:" + port + "/");
//   std::string link = "http://127.0.0.1:" + port + pelkrow::new_session_link(*session);
//
// The link carries a one-time nonce: never log it.
#include "shell/server/assets/assets.hpp"
#include "shell/server/listener/listener.hpp"
#include "shell/server/proxy_state.hpp"
#include "shell/server/session/session.hpp"
