#include "shell/platform/gtk/software_drawing.hpp"

#include "shell/common/own_environment.hpp"

#include <cstdlib>
#include <string_view>

namespace pelkrow {

void use_software_drawing() {
  // WebKit's DMA-BUF renderer would open an EGL display while the first web
  // context is made, on the main thread before the page may start: some 30 ms
  // and llvmpipe's render threads for nothing.
  set_own_environment("WEBKIT_DISABLE_DMABUF_RENDERER", "1");
  const char* dmabuf_off = std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER");
  if (!dmabuf_off || std::string_view(dmabuf_off) == "0") return;  // the GPU path needs GL
  // GDK probes GLX for its visuals when the display opens.
  set_own_environment("GDK_GL", "disable");
  // Without a device named here WebKit opens an EGL display to find the GPU it
  // tells the web process about, which draws in software all the same.
  set_own_environment("WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/null");
}

}  // namespace pelkrow
