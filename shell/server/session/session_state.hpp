#pragma once
#include <mutex>
#include <optional>
#include <string>

namespace pelkrow {

// One per run: the session cookie's name and secret, and the one outstanding
// session-link nonce ("session lock" guards only the nonce).
struct SessionState {
  std::string cookie_name;  // "pelkrow_session_{port}"
  std::string secret;       // 64 lower-case hex digits
  std::mutex lock;
  std::optional<std::string> nonce;
};

}  // namespace pelkrow
