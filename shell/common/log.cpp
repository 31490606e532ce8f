#include "shell/common/log.hpp"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace pelkrow {

void log_line(std::string_view message) {
  std::string line;
  line.reserve(message.size() + 20);
  line.append("[pelkrow-desktop] ").append(message).push_back('\n');
  // One write per line so lines from different threads never interleave.
  const char* p = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(STDERR_FILENO, p, left);
    if (n <= 0) return;  // no standard error, or it is gone: drop the line
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

bool debug_enabled() {
  static const bool enabled = std::getenv("PELKROW_DESKTOP_DEBUG") != nullptr;
  return enabled;
}

}  // namespace pelkrow
