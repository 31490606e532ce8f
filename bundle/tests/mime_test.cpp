#include "bundle/mime.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pelkrow::bundle {
namespace {

using namespace std::string_literals;

struct Case {
  std::string bytes;
  const char* path;
  const char* mime;
};

TEST(MimeType, SignatureFirstThenExtension) {
  const Case cases[] = {
      // Markup: leading white space skipped, any case, a space or ">" after the tag.
      {"<!doctype html><html>", "index.html", "text/html"},
      {"\n\t  <!DOCTYPE HTML>", "x.js", "text/html"},
      {"<HTML lang=en>", "x.bin", "text/html"},
      {"<p>hi</p>", "notes.txt", "text/html"},
      {"<pre>hi</pre>", "notes.txt", "text/plain"},  // "<p" must end the tag name
      {"<!-- c -->", "x.css", "text/html"},
      {"<?xml version='1.0'?><a/>", "feed", "text/xml"},
      {"<?xml version='1.0'?><svg/>", "logo.svg", "image/svg+xml"},  // .svg is never sniffed
      // Binary signatures win over the extension.
      {"\x89PNG\r\n\x1A\n....", "icon.txt", "image/png"},
      {"\xFF\xD8\xFF\xE0", "a.js", "image/jpeg"},
      {"GIF89a", "a", "image/gif"},
      {"RIFF\x10\0\0\0WEBPVP8 "s, "a", "image/webp"},
      {"%PDF-1.7", "a", "application/pdf"},
      {"wOFF\0\1\0\0"s, "font.woff", "application/font-woff"},
      {"wOF2\0\1\0\0"s, "font.woff2", "application/font-woff"},
      {"\0\0\0\x20" "ftypisom"s, "clip", "video/mp4"},
      {"\x1F\x8B\x08\0"s, "a.css", "application/gzip"},
      {"PK\3\4"s, "a", "application/zip"},
      // A "text/plain" signature (a byte-order mark) falls through to the extension.
      {"\xEF\xBB\xBF{}", "data.json", "application/json"},
      {"\xEF\xBB\xBFhello", "readme.txt", "text/plain"},
      // No signature: the text after the last ".".
      {"export {}", "app.js", "text/javascript"},
      {"export {}", "app.mjs", "text/javascript"},
      {"a{}", "site.css", "text/css"},
      {"a{}", "site.less", "text/css"},
      {"{}", "x.jsonld", "application/ld+json"},
      {"a,b", "x.csv", "text/csv"},
      {"....", "fav.ico", "image/vnd.microsoft.icon"},
      {"{\\rtf1", "x.rtf", "application/rtf"},
      {"....", "blob.bin", "application/octet-stream"},
      {"....", "settings", "application/octet-stream"},
      {"....", "archive.weird", "text/html"},
      {"", "v1.2/readme", "text/html"},  // the last "." is in a folder name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(mime_type(c.bytes, c.path), c.mime);
  }
}

}  // namespace
}  // namespace pelkrow::bundle
