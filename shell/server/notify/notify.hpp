#pragma once
// The notification endpoint: a small JSON body turned into a desktop notification.
#include "shell/server/http_types.hpp"
#include "shell/server/proxy_state.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/thread_pool.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pelkrow {

inline constexpr std::size_t kNotifyBodyLimit = 8192;

struct Notification {
  std::string title;
  std::string body;  // empty when left out
};

// Strict reader: one object with a string `title` and an optional string
// `body`; no other member, no repeated member, nothing but white space after it.
std::optional<Notification> read_notification(std::string_view json);

// White space runs (Unicode White_Space) become one space, ends are trimmed;
// more than `max_chars` code points become the first max_chars-1 and "…".
std::string clip_text(std::string_view text, std::size_t max_chars);

// Reads the request body, stopping as soon as more than `limit` bytes arrived.
// Nothing when the body is over the limit or could not be read.
using BodyReader = std::function<boost::asio::awaitable<std::optional<std::string>>(std::size_t limit)>;

// The whole answer of /__pelkrow/shell/notify. `notify` runs on `blocking`.
boost::asio::awaitable<Answer> serve_notify(const ProxyState& state, http::verb method,
                                            BodyReader read_body, boost::asio::thread_pool& blocking);

}  // namespace pelkrow
