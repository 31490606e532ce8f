#pragma once
#include "bundle/embedded_table.hpp"
#include "shell/server/proxy_state.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pelkrow::bundle {

// The keys a request path is tried under, in order: the path itself, then
// "{}.html", "{}/index.html" and last "/index.html". The path is first cut of
// one trailing "/", percent-decoded (invalid UTF-8 becomes U+FFFD), and its
// segments are joined by "/" (a back-slash also separates them).
struct LookupPlan {
  std::string path;  // decoded, without its leading "/"; "index.html" when empty
  std::array<std::string, 4> keys;
};
LookupPlan plan_lookup(std::string_view request_path);

// Percent-decodes `text`; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text);

// The file a request path resolves to in `table`, decompressed and typed. Every
// path that names no file gives the page ("/index.html"); nothing only when the
// page itself is missing or its stored stream does not decode.
std::optional<Asset> lookup_file(EmbeddedTable table, std::string_view request_path);

}  // namespace pelkrow::bundle

namespace pelkrow {

// The console's files as compiled into this executable. Read-only data, no lock:
// callable from any thread. Every call decompresses afresh.
std::optional<Asset> lookup_embedded(std::string_view path);

}  // namespace pelkrow
