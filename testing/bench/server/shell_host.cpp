// pelkrow-bench-shell <upstream-port> [threads] [token]: the loopback server with the
// real guard and router, forwarding to the bench upstream. Prints "port: N" and
// "cookie: name=value". Serves /assets/app.js, an ~850 KB script module that is
// brotli-decompressed on every request like the embedded console files.
#include "shell/runtime/runtime.hpp"
#include "shell/server/server.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <brotli/decode.h>
#include <brotli/encode.h>

#include <csignal>
#include <iostream>

namespace {

using namespace pelkrow;

// Appends whole lines until the size is reached, so the result can run over by part of a line. The
// changing numbers keep the lines similar but not identical, which leaves the compressor real
// work.
std::string make_script(std::size_t size) {
  std::string out;
  unsigned i = 0;
  while (out.size() < size) {
    out += "export function component" + std::to_string(i) + "(props){const v=props.value*" + std::to_string(i % 97) +
           ";return {type:'div',className:'pk-card pk-card--" + std::to_string(i % 13) +
           "',children:[v,String(v).padStart(8,'0')]};}\n";
    ++i;
  }
  return out;
}

// Compresses the script once in the constructor; afterwards get only reads the members and
// decompresses into a buffer of its own on each call.
class BrotliAssets : public AssetSource {
 public:
  BrotliAssets() {
    std::string script = make_script(850 * 1024);
    std::size_t out_size = BrotliEncoderMaxCompressedSize(script.size());
    compressed_.resize(out_size);
    // out_size goes in as the buffer's capacity, the worst-case bound, and comes back as the
    // length written, which the resize below trims to.
    BrotliEncoderCompress(9, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, script.size(),
                          reinterpret_cast<const uint8_t*>(script.data()), &out_size,
                          reinterpret_cast<uint8_t*>(compressed_.data()));
    compressed_.resize(out_size);
    size_ = script.size();
  }
  std::optional<Asset> get(std::string_view path) const override {
    // Every other path answers with a tiny page, so only the script request pays for
    // decompression.
    if (path != "/assets/app.js") return Asset{"<!doctype html><title>bench</title>", "text/html"};
    // The one-shot decoder needs room for the whole output, which is why the uncompressed size is
    // kept in size_.
    std::string out(size_, '\0');
    std::size_t decoded = out.size();
    if (BrotliDecoderDecompress(compressed_.size(), reinterpret_cast<const uint8_t*>(compressed_.data()), &decoded,
                                reinterpret_cast<uint8_t*>(out.data())) != BROTLI_DECODER_RESULT_SUCCESS)
      return std::nullopt;
    out.resize(decoded);
    return Asset{std::move(out), "text/javascript"};
  }

 private:
  std::string compressed_;
  std::size_t size_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: pelkrow-bench-shell <upstream-port> [threads] [token]\n";
    return 2;
  }
  const std::string upstream = "http://127.0.0.1:" + std::string(argv[1]);
  // Without the argument, 0 is passed on to Runtime.
  const unsigned threads = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 0;
  const std::string token = argc > 3 ? argv[3] : "bench-token";
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  // Blocked before the runtime is created, because new threads inherit the mask. SIGTERM and
  // SIGINT then stay pending for sigwait below instead of ending the process.
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  Runtime runtime(threads, 4);
  auto opened = open_loopback_listener(runtime.io());
  // std::get throws if the variant holds anything but a listener, so the run ends here when the
  // port could not be opened.
  auto& listener = std::get<LoopbackListener>(opened);
  auto state = std::make_shared<ProxyState>();
  // The session and the CSP are made from the port actually bound, so the listener has to be open
  // first.
  state->session = make_session_state(listener.port);
  state->csp = make_csp(listener.port);
  state->assets = std::make_shared<BrotliAssets>();
  // Discovery always answers with the endpoint from the command line.
  state->discover = [upstream, token] { return std::optional<SupervisorEndpoint>(SupervisorEndpoint{upstream, token}); };
  // std::endl flushes, so a script reading through a pipe gets the port and cookie while this
  // process keeps running.
  std::cout << "port: " << listener.port << "\ncookie: " << state->session->cookie_name << "="
            << state->session->secret << std::endl;
  boost::asio::co_spawn(runtime.executor(),
                        serve_proxy(std::move(listener.acceptor), state, runtime.blocking_pool()),
                        boost::asio::detached);
  int sig = 0;
  // The main thread sleeps here while the runtime serves; either signal leads to the shutdown.
  sigwait(&stop, &sig);
  runtime.shutdown();
}
