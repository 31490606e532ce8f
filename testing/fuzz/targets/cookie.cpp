// The session cookie reader: each input line is one `cookie` header value.
#include "shell/server/session/session.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto session = [] {
    auto s = pelkrow::make_session_state(4100);
    s->secret = std::string(64, 'a');
    return s;
  }();
  pelkrow::http::request_header<> head;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    const std::string_view value = rest.substr(0, end);
    // The HTTP layer hands on no value with CR, LF or NUL.
    if (value.find_first_of(std::string_view("\r\0", 2)) == std::string_view::npos) head.insert("cookie", value);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  (void)pelkrow::has_session_cookie(*session, head);
  return 0;
}
