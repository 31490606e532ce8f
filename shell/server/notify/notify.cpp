/*
 * Turns the request body into a desktop notification and each outcome into an HTTP answer. The
 * body is parsed event by event into two strings, with no JSON tree built, and the parse stops at
 * the first event that breaks the expected shape. Both strings are then clipped by code points,
 * and the notifier is called on the blocking pool while the coroutine waits. Checks run in a fixed
 * order (method, body, shape, title, notifier), so a malformed request gets its 4xx answer even
 * when there is no notifier.
 */
#include "shell/server/notify/notify.hpp"

#include "shell/common/log.hpp"
#include "shell/runtime/runtime.hpp"
#include "shell/server/router/answers.hpp"

#include <boost/json/basic_parser_impl.hpp>

namespace pelkrow {

namespace {

// Accepts exactly {"title": string, "body"?: string}; any other shape fails the parse.
struct StrictNotificationHandler {
  // The parser reads these four limits itself and fails once one is exceeded, so an overlong key
  // or a third member ends the parse without being collected.
  static constexpr std::size_t max_object_size = 2;
  static constexpr std::size_t max_array_size = 0;
  static constexpr std::size_t max_key_size = 8;
  static constexpr std::size_t max_string_size = kNotifyBodyLimit;

  Notification out;
  // These record that the key appeared, not that its value has text: {"title":""} passes the
  // parser and is refused later by serve_notify.
  bool seen_title = false, seen_body = false;
  int depth = 0;
  // The parser may deliver one key or string in several pieces, for example around an escape, so
  // both are gathered here until the closing event.
  std::string key, text;
  enum class Member { None, Title, Body } pending = Member::None;

  bool reject(boost::json::error_code& ec) {
    ec = boost::json::error::syntax;  // the kind of error does not matter: the body is invalid
    return false;
  }
  bool on_document_begin(boost::json::error_code&) { return true; }
  bool on_document_end(boost::json::error_code&) { return true; }
  bool on_array_begin(boost::json::error_code& ec) { return reject(ec); }
  bool on_array_end(std::size_t, boost::json::error_code& ec) { return reject(ec); }
  bool on_object_begin(boost::json::error_code& ec) {
    // Only the outermost object is accepted; an object as a member's value arrives with depth 1
    // and fails.
    if (depth != 0) return reject(ec);
    ++depth;
    return true;
  }
  bool on_object_end(std::size_t, boost::json::error_code& ec) {
    --depth;
    return seen_title ? true : reject(ec);
  }
  bool on_key_part(boost::json::string_view s, std::size_t, boost::json::error_code&) {
    key.append(s.data(), s.size());
    return true;
  }
  bool on_key(boost::json::string_view s, std::size_t, boost::json::error_code& ec) {
    key.append(s.data(), s.size());
    // A repeated key falls through to the reject below, because its seen flag is already set.
    if (key == "title" && !seen_title) {
      seen_title = true;
      pending = Member::Title;
    } else if (key == "body" && !seen_body) {
      seen_body = true;
      pending = Member::Body;
    } else {
      return reject(ec);
    }
    key.clear();
    return true;
  }
  bool on_string_part(boost::json::string_view s, std::size_t, boost::json::error_code& ec) {
    if (depth != 1 || pending == Member::None) return reject(ec);
    text.append(s.data(), s.size());
    return true;
  }
  bool on_string(boost::json::string_view s, std::size_t, boost::json::error_code& ec) {
    // Depth 0 here means the whole document is a bare string, which has no member to go to.
    if (depth != 1 || pending == Member::None) return reject(ec);
    text.append(s.data(), s.size());
    (pending == Member::Title ? out.title : out.body) = std::move(text);
    // A moved-from string has unspecified content, so it is emptied before the next value is
    // appended.
    text.clear();
    pending = Member::None;
    return true;
  }
  bool on_number_part(boost::json::string_view, boost::json::error_code& ec) { return reject(ec); }
  bool on_int64(std::int64_t, boost::json::string_view, boost::json::error_code& ec) { return reject(ec); }
  bool on_uint64(std::uint64_t, boost::json::string_view, boost::json::error_code& ec) { return reject(ec); }
  bool on_double(double, boost::json::string_view, boost::json::error_code& ec) { return reject(ec); }
  bool on_bool(bool, boost::json::error_code& ec) { return reject(ec); }
  bool on_null(boost::json::error_code& ec) { return reject(ec); }
  bool on_comment_part(boost::json::string_view, boost::json::error_code& ec) { return reject(ec); }
  bool on_comment(boost::json::string_view, boost::json::error_code& ec) { return reject(ec); }
};

// Decodes one UTF-8 code point at `i` (the text is valid UTF-8 or comes from
// our own JSON reader, which checks it); gives the code point and its length.
std::pair<char32_t, std::size_t> decode(std::string_view s, std::size_t i) {
  auto b = static_cast<unsigned char>(s[i]);
  auto cont = [&](std::size_t k) -> char32_t {
    // A sequence cut off at the end of the text reads its missing bytes as zero bits instead of
    // running past the end.
    return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) & 0x3F : 0;
  };
  if (b < 0x80) return {b, 1};
  // For example C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, length 2.
  if ((b >> 5) == 0x6) return {((b & 0x1F) << 6) | cont(1), 2};
  if ((b >> 4) == 0xE) return {((b & 0x0F) << 12) | (cont(1) << 6) | cont(2), 3};
  if ((b >> 3) == 0x1E) return {((b & 0x07) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3), 4};
  return {0xFFFD, 1};  // a stray byte counts as one character of its own
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

}  // namespace

std::optional<Notification> read_notification(std::string_view json) {
  boost::json::basic_parser<StrictNotificationHandler> parser{boost::json::parse_options{}};
  boost::json::error_code ec;
  // The false says no more input follows, so a truncated document is an error rather than a pause.
  std::size_t used = parser.write_some(false, json.data(), json.size(), ec);
  if (ec || !parser.done()) return std::nullopt;
  // The parser stops after the object without judging what comes next; {"title":"a"} x is refused
  // here.
  for (std::size_t i = used; i < json.size(); ++i) {
    char c = json[i];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return std::nullopt;
  }
  return std::move(parser.handler().out);
}

std::string clip_text(std::string_view text, std::size_t max_chars) {
  // Collapse white space, remembering where each kept code point starts.
  std::string joined;
  // Byte offsets into joined, one per code point, so a cut never splits a UTF-8 sequence.
  std::vector<std::size_t> starts;
  bool pending_space = false;
  for (std::size_t i = 0; i < text.size();) {
    auto [cp, len] = decode(text, i);
    if (is_white_space(cp)) {
      // A space is written only once another character follows, which trims both ends: "  a  b "
      // becomes "a b".
      pending_space = !joined.empty();
    } else {
      if (pending_space) {
        starts.push_back(joined.size());
        joined.push_back(' ');
        pending_space = false;
      }
      starts.push_back(joined.size());
      joined.append(text.substr(i, len));
    }
    i += len;
  }
  if (starts.size() <= max_chars) return joined;
  // Without this, max_chars - 1 below would wrap around and index out of range.
  if (max_chars == 0) return {};
  // With max_chars 5, "hello world" has 11 starts; starts[4] is 4, so "hell" is kept and the
  // ellipsis is the fifth character.
  std::string clipped = joined.substr(0, starts[max_chars - 1]);
  clipped += "\xE2\x80\xA6";  // …
  return clipped;
}

boost::asio::awaitable<Answer> serve_notify(const ProxyState& state, http::verb method,
                                            BodyReader read_body, boost::asio::thread_pool& blocking) {
  if (method != http::verb::post)
    co_return json_error(http::status::method_not_allowed, "method_not_allowed", "Method not allowed");

  std::optional<std::string> body = co_await read_body(kNotifyBodyLimit);
  if (!body)
    co_return json_error(http::status::payload_too_large, "too_large",
                         "A notification is a title and a short text");

  auto note = read_notification(*body);
  if (!note) co_return json_error(http::status::bad_request, "bad_request", "Expected {title, body}");

  std::string title = clip_text(note->title, 120);
  // Checked after clipping, so a title of nothing but white space is refused too.
  if (title.empty())
    co_return json_error(http::status::bad_request, "bad_request", "A notification needs a title");
  std::string text = clip_text(note->body, 300);

  // This copy, and the one in the job, keep the notifier alive while the call runs on the pool.
  std::shared_ptr<Notifier> notifier = state.notifier;
  if (!notifier)
    co_return json_error(http::status::service_unavailable, "notifications_unavailable",
                         "This shell cannot show notifications");

  NotifyOutcome outcome;
  bool job_failed = false;
  try {
    // A named job: GCC 12 mishandles non-trivial temporaries inside co_await.
    auto job = [notifier, title, text] { return notifier->notify(title, text); };
    outcome = co_await run_blocking(blocking, std::move(job));
  } catch (...) {
    // Keeps a thrown exception (answered 500) apart from a failure the notifier reports itself
    // (answered 503).
    job_failed = true;
  }
  if (job_failed)
    co_return json_error(http::status::internal_server_error, "internal", "The notification failed");

  switch (outcome.kind) {
    case NotifyKind::Shown:
      co_return json_answer(http::status::ok, R"({"shown":true})");
    case NotifyKind::Denied:
      co_return json_error(http::status::service_unavailable, "notifications_denied",
                           "Notifications are turned off for Pelkrow in the system settings");
    case NotifyKind::Failed:
      // Leaves the switch for the log line below; a denial has already been answered without one.
      break;
  }
  log_line("notification not shown: " + one_line(outcome.error));
  co_return json_error(http::status::service_unavailable, "notifications_unavailable",
                       "The notification could not be shown");
}

}  // namespace pelkrow
