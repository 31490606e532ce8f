/*
 * Writes diagnostic lines to standard error, escapes outside text so that it stays on one line,
 * and answers whether debugging is on. log_line writes its message as given, so outside text has
 * to go through one_line first.
 */
#include "shell/common/log.hpp"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace pelkrow {

void log_line(std::string_view message) {
  std::string line;
  // The prefix takes 18 bytes and the newline one, so 20 extra hold the whole line without a
  // second allocation.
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

std::string one_line(std::string_view text) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Past the end this reads as 0, which matches no sequence below, so one cut off by the end is
    // copied unchanged.
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    const auto after = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 2]) : 0;
    if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      out += "\\x";
      out += digits[byte >> 4];
      out += digits[byte & 15];
    } else if (byte == 0xc2 && next >= 0x80 && next <= 0x9f) {  // U+0080..U+009F
      out += "\\u00";
      out += digits[next >> 4];
      out += digits[next & 15];
      ++i;
    } else if (byte == 0xe2 && next == 0x80 && (after == 0xa8 || after == 0xa9)) {  // U+2028, U+2029
      out += after == 0xa8 ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

bool debug_enabled() {
  static const bool enabled = std::getenv("PELKROW_DESKTOP_DEBUG") != nullptr;
  return enabled;
}

}  // namespace pelkrow
