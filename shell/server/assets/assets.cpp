/*
 * Serves console files from the state's asset source and builds the page's content policy. A
 * request must pass the method check and then the lookup before any header is set; failing either
 * returns a JSON error. The MIME type and the policy are byte-checked before they become header
 * values.
 */
#include "shell/server/assets/assets.hpp"

#include "shell/server/router/answers.hpp"

namespace pelkrow {

std::string make_csp(unsigned short port) {
  return "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
         "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self' ws://127.0.0.1:" +
         std::to_string(port) +
         "; object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
}

namespace {
// A header value may hold no control byte other than TAB, and no DEL.
bool is_header_value(std::string_view v) {
  for (char c : v) {
    // Where char is signed, 0xC3 would be negative and count as below 0x20; as unsigned it is 195
    // and passes.
    auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != 0x09) || b == 0x7F) return false;
  }
  return true;
}
}  // namespace

Answer serve_asset(const ProxyState& state, http::verb method, std::string_view path) {
  if (method != http::verb::get && method != http::verb::head)
    return json_error(http::status::method_not_allowed, "method_not_allowed", "Method not allowed");
  std::optional<Asset> asset = state.assets ? state.assets->get(path) : std::nullopt;
  if (!asset) return json_error(http::status::not_found, "not_found", "Not found");

  // A prefix test, so "text/html; charset=utf-8" counts as a page too.
  const bool page = asset->mime.compare(0, 9, "text/html") == 0;
  Answer res{http::status::ok, 11};
  if (is_header_value(asset->mime)) res.set(http::field::content_type, asset->mime);
  res.set("x-content-type-options", "nosniff");
  res.set("referrer-policy", "no-referrer");
  if (page) {
    res.set(http::field::cache_control, "no-store");
    if (is_header_value(state.csp)) res.set("content-security-policy", state.csp);
  }
  if (method == http::verb::head) {
    // Same headers as GET, the length of the file it would send, no body.
    res.content_length(asset->bytes.size());
  } else {
    res.body() = std::move(asset->bytes);
    // Takes Content-Length from the body, so the body must be set first.
    res.prepare_payload();
  }
  return res;
}

std::optional<Asset> EmbeddedAssets::get(std::string_view path) const {
  // Calling an empty std::function would throw; it counts as no file instead.
  if (!lookup_) return std::nullopt;
  auto found = lookup_(path);
  if (!found) return std::nullopt;
  return Asset{std::move(found->bytes), std::move(found->mime)};
}

}  // namespace pelkrow
