/*
 * Picks a MIME type for a file from its leading bytes and its path. Content is tried first, as
 * HTML-like markup and then against a table of signatures. The path's extension decides when that
 * gives nothing or "text/plain", and whenever the path ends in ".svg". The results are views of
 * string literals, so they stay valid after the caller's bytes are gone.
 */
#include "bundle/mime.hpp"

#include <array>

namespace pelkrow::bundle {

namespace {

constexpr std::string_view k_html = "text/html";

bool is_space(unsigned char c) {
  return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20;
}

unsigned char lower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Only `s` is lowered, so a `prefix` holding a capital letter never matches.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (lower(static_cast<unsigned char>(s[i])) != static_cast<unsigned char>(prefix[i]))
      return false;
  return true;
}

// Markup that browsers take for HTML: after leading white space, one of these
// openings (any case) followed by a space or ">".
constexpr std::array<std::string_view, 17> k_html_openings = {
    "<!doctype html", "<html", "<head", "<script", "<iframe", "<h1",    "<div",  "<font", "<table",
    "<a",             "<style", "<title", "<b",     "<body",   "<br",   "<p",    "<!--"};

std::optional<std::string_view> sniff_markup(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && is_space(static_cast<unsigned char>(bytes[i]))) ++i;
  const std::string_view s = bytes.substr(i);
  for (std::string_view opening : k_html_openings) {
    // The size test guards the index after it. "<pre>" fails against "<p" because the next
    // character is "r", and a bare "<p" fails because there is none.
    if (starts_with_nocase(s, opening) && s.size() > opening.size() &&
        (s[opening.size()] == ' ' || s[opening.size()] == '>'))
      return k_html;
  }
  // Unlike the openings above, this is case-exact and needs no particular character after it.
  if (s.starts_with("<?xml")) return "text/xml";
  return std::nullopt;
}

// `head` at offset 0 and, when set, `tail` at offset `at`.
struct Signature {
  // A head with a NUL in it needs the sv suffix in the table below; a plain literal would end at
  // its first zero byte.
  std::string_view head;
  std::string_view mime;
  std::size_t at = 0;
  std::string_view tail = {};
};

using namespace std::string_view_literals;

// Checked in this order; the first match wins.
constexpr std::array k_signatures = {
    Signature{"%PDF-", "application/pdf"},
    Signature{"%!PS-Adobe-", "application/postscript"},
    Signature{"\xFE\xFF", "text/plain"},
    Signature{"\xFF\xFE", "text/plain"},
    Signature{"\xEF\xBB\xBF", "text/plain"},
    Signature{"GIF87a", "image/gif"},
    Signature{"GIF89a", "image/gif"},
    Signature{"RIFF", "image/webp", 8, "WEBPVP"},
    Signature{"\x89PNG\r\n\x1A\n", "image/png"},
    Signature{"\xFF\xD8\xFF", "image/jpeg"},
    Signature{"BM", "image/bmp"},
    Signature{"\0\0\1\0"sv, "image/vnd.microsoft.icon"},
    Signature{"\0\0\2\0"sv, "image/vnd.microsoft.icon"},
    Signature{"wOFF", "application/font-woff"},
    Signature{"wOF2", "application/font-woff"},
    Signature{"OTTO", "font/otf"},
    Signature{"\0\1\0\0"sv, "font/ttf"},
    Signature{"ttcf", "font/collection"},
    Signature{"", "video/mp4", 4, "ftyp"},
    Signature{"\x1A\x45\xDF\xA3", "video/webm"},
    Signature{"OggS\0"sv, "application/ogg"},
    Signature{"ID3", "audio/mpeg"},
    Signature{"RIFF", "audio/wav", 8, "WAVE"},
    Signature{"\x1F\x8B\x08", "application/gzip"},
    Signature{"PK\3\4", "application/zip"},
    Signature{"Rar!\x1A\x07", "application/vnd.rar"},
    Signature{"\0asm"sv, "application/wasm"},
};

bool matches(const Signature& sig, std::string_view bytes) {
  // An empty head matches any bytes, so the "video/mp4" row rests on "ftyp" at offset 4 alone.
  if (!bytes.starts_with(sig.head)) return false;
  if (sig.tail.empty()) return true;
  // substr throws when the offset is past the end, hence the size test first. For "RIFF", four
  // bytes and "WAVE", the webp row fails at offset 8 and the later wav row matches.
  return bytes.size() >= sig.at && bytes.substr(sig.at).starts_with(sig.tail);
}

}  // namespace

std::optional<std::string_view> sniff_mime(std::string_view bytes) {
  if (auto markup = sniff_markup(bytes)) return markup;
  for (const Signature& sig : k_signatures)
    if (matches(sig, bytes)) return sig.mime;
  return std::nullopt;
}

std::string_view mime_for_extension(std::string_view path) {
  const auto dot = path.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  // Taken after the last dot of the whole path, folders included: "v1.2/readme" gives "2/readme",
  // which is in no row and so ends as HTML.
  const std::string_view ext = path.substr(dot + 1);
  struct Row {
    std::string_view ext, mime;
  };
  static constexpr Row rows[] = {
      {"js", "text/javascript"},   {"mjs", "text/javascript"},
      {"css", "text/css"},         {"less", "text/css"},
      {"sass", "text/css"},        {"styl", "text/css"},
      {"html", "text/html"},       {"json", "application/json"},
      {"jsonld", "application/ld+json"}, {"csv", "text/csv"},
      {"ico", "image/vnd.microsoft.icon"}, {"mp4", "video/mp4"},
      {"rtf", "application/rtf"},  {"svg", "image/svg+xml"},
      {"txt", "text/plain"},       {"bin", "application/octet-stream"},
  };
  for (const Row& r : rows)
    if (r.ext == ext) return r.mime;
  return k_html;
}

std::string_view mime_type(std::string_view bytes, std::string_view path) {
  // An SVG that opens with "<?xml" would otherwise be typed "text/xml".
  if (!path.ends_with(".svg")) {
    // A byte-order mark does not tell the format: marked JSON at "data.json" must still become
    // "application/json".
    if (auto sniffed = sniff_mime(bytes); sniffed && *sniffed != "text/plain") return *sniffed;
  }
  return mime_for_extension(path);
}

}  // namespace pelkrow::bundle
