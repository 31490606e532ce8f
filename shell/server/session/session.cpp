/*
 * Admits a window in two steps: a one-time link is exchanged for a cookie, and later requests are
 * recognised by that cookie. The session state must be made first; issuing a link stores a nonce
 * in it and redeeming the link clears it, both under the session's lock. The cookie's name and
 * secret are read without the lock, because nothing here changes them once they are set.
 */
#include "shell/server/session/session.hpp"

#include "shell/server/guard/guard.hpp"
#include "shell/server/request_terms.hpp"
#include "shell/server/router/answers.hpp"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace pelkrow {

std::string random_hex_secret() {
  unsigned char bytes[32];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // resumes at `got` until all 32 are filled.
    ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Without a random source no secret can be made; the caller cannot go on.
      throw std::runtime_error("the system random source failed");
    }
    got += static_cast<std::size_t>(n);
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(64);
  for (unsigned char b : bytes) {
    // High half first: byte 0x4F becomes "4f", and 32 bytes become 64 characters.
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 0x0F]);
  }
  return out;
}

std::shared_ptr<SessionState> make_session_state(unsigned short port) {
  auto s = std::make_shared<SessionState>();
  // Browsers do not separate cookies by port, so the port in the name keeps two servers on one
  // host from overwriting each other's cookie.
  s->cookie_name = "pelkrow_session_" + std::to_string(port);
  s->secret = random_hex_secret();
  return s;
}

std::string new_session_link(SessionState& session) {
  // Made before the lock is taken, so a failing random source leaves the previous nonce in place.
  std::string nonce = random_hex_secret();
  {
    std::lock_guard<std::mutex> hold(session.lock);
    // Replaces an unused nonce, so only the newest link works.
    session.nonce = nonce;
  }
  return std::string(kSessionPath) + "?nonce=" + nonce;
}

bool constant_time_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Differing bits gather here and the loop runs to the end, so the time taken does not show where
  // the first mismatch lies.
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    diff |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
  return diff == 0;
}

namespace {

constexpr std::string_view kUsedLink = "This link has already been used. Reopen the Pelkrow window.";

// The value of the first "&"-separated piece that begins with "nonce=", verbatim.
std::optional<std::string_view> nonce_in(std::string_view query) {
  while (true) {
    auto amp = query.find('&');
    std::string_view piece = query.substr(0, amp);
    // The first match wins: "x=1&nonce=ab&nonce=cd" gives "ab". A bare "nonce=" gives an empty
    // value, not nothing.
    if (piece.substr(0, 6) == "nonce=") return piece.substr(6);
    if (amp == std::string_view::npos) return std::nullopt;
    query.remove_prefix(amp + 1);
  }
}

std::string_view trim_blank(std::string_view s) {
  // Only printable values reach here, so ASCII space and TAB are all the white space there is.
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

Answer redeem_session_link(SessionState& session, const RequestHead& head) {
  // route_request sends the session path here before its own guard, so the check has to be made
  // again at this point.
  if (check_request(head)) return json_error(http::status::forbidden, "forbidden", "Refused");
  auto target = split_target(head.target());
  if (!target.has_query) return json_error(http::status::forbidden, "forbidden", kUsedLink);
  auto presented = nonce_in(target.query);
  if (!presented) return json_error(http::status::forbidden, "forbidden", kUsedLink);

  std::string cookie;
  {
    // Comparison and reset share one hold of the lock, so two requests with the same nonce cannot
    // both succeed. A wrong value returns before the reset and leaves the link usable.
    std::lock_guard<std::mutex> hold(session.lock);
    bool valid = session.nonce && constant_time_equal(*session.nonce, *presented);
    if (!valid) return json_error(http::status::forbidden, "forbidden", kUsedLink);
    session.nonce.reset();  // the link works once
  }
  // With no expiry given, the browser drops the cookie when its session ends; HttpOnly hides it
  // from page scripts.
  cookie = session.cookie_name + "=" + session.secret + "; Path=/; HttpOnly; SameSite=Strict";

  // A 303 makes the browser load "/" with GET, moving it off the address that holds the nonce.
  Answer res{http::status::see_other, 11};
  res.set(http::field::location, "/");
  res.set(http::field::cache_control, "no-store");
  res.set(http::field::set_cookie, cookie);
  res.prepare_payload();
  return res;
}

bool has_session_cookie(const SessionState& session, const RequestHead& head) {
  for (std::string_view value : values_of(head, http::field::cookie)) {
    if (!is_printable(value)) continue;
    while (true) {
      auto semi = value.find(';');
      std::string_view piece = trim_blank(value.substr(0, semi));
      auto eq = piece.find('=');
      // A matching name with a wrong value does not end the search, so a stale duplicate ahead of
      // the right cookie does no harm.
      if (eq != std::string_view::npos && piece.substr(0, eq) == session.cookie_name &&
          constant_time_equal(piece.substr(eq + 1), session.secret))
        return true;
      if (semi == std::string_view::npos) break;
      value.remove_prefix(semi + 1);
    }
  }
  return false;
}

}  // namespace pelkrow
