/*
 * Turns a request path into a decompressed, typed file from an embedded table. The path is
 * normalised into four candidate keys, the first key present picks the entry, and that entry is
 * inflated and given a MIME type. Once an entry is found the choice is final: if it does not
 * decode, the result is nothing, not the next candidate.
 */
#include "bundle/file_lookup.hpp"

#include "bundle/brotli_stream.hpp"
#include "bundle/mime.hpp"
#include "shell/common/paths.hpp"

namespace pelkrow::bundle {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Segments split on "/" and "\", empty ones dropped, joined by "/".
std::string join_segments(std::string_view path) {
  // "//assets\app.js" gives "assets/app.js"; a ".." is kept as an ordinary segment.
  std::string joined;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) {
      if (!joined.empty()) joined += '/';
      joined.append(path.substr(start, end - start));
    }
    start = end + 1;
  }
  return joined;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text: for "%4", i + 2 is 2, not below the size 2, so the "%"
    // is copied unchanged.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

LookupPlan plan_lookup(std::string_view request_path) {
  // Cut before anything else, so "/a.css/" still ends in "css" when it is typed.
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  LookupPlan plan;
  plan.path = utf8_lossy(percent_decode(request_path));
  if (plan.path.empty())
    plan.path = "index.html";
  else if (plan.path.front() == '/')
    plan.path.erase(0, 1);
  const std::string joined = join_segments(plan.path);
  plan.keys = {"/" + joined, "/" + joined + ".html", "/" + joined + "/index.html", "/index.html"};
  return plan;
}

std::optional<Asset> lookup_file(EmbeddedTable table, std::string_view request_path) {
  const LookupPlan plan = plan_lookup(request_path);
  const EmbeddedFile* file = nullptr;
  for (const std::string& key : plan.keys)
    if ((file = find_file(table, key))) break;
  if (!file) return std::nullopt;

  auto bytes = decode_brotli({file->data, file->size});
  if (!bytes) return std::nullopt;
  if (file->key.ends_with(".html")) *bytes = utf8_lossy(*bytes);

  // Typed by the file found, not the path asked for: a fallback to the page is
  // the page, whatever extension the request path had ("/x.svg").
  const bool own_file = file->key == plan.keys[0];
  Asset asset;
  // Must come before the move below, because the signature check reads the bytes.
  asset.mime = std::string(mime_type(*bytes, own_file ? std::string_view(plan.path) : file->key));
  asset.bytes = std::move(*bytes);
  return asset;
}

}  // namespace pelkrow::bundle

namespace pelkrow {

std::optional<Asset> lookup_embedded(std::string_view path) {
  return bundle::lookup_file(bundle::console_files(), path);
}

}  // namespace pelkrow
