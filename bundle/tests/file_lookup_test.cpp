/*
 * Tests how request paths become files, using a generated fixture table and small tables built in
 * place. The fixture covers path clean-up, the order of the fallback keys and the type given to
 * each result. The tables built in place hold damaged streams, to show that a file which is found
 * but does not decode is not replaced by the page.
 */
#include "bundle/file_lookup.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelkrow::bundle {
EmbeddedTable fixture_files();  // generated from tests/fixture by the embed tool

namespace {

// `contains` tells which file was found, which the type alone cannot: "/about", "/guide" and the
// main page are all "text/html".
struct Case {
  const char* path;
  const char* contains;  // a piece of the file expected
  const char* mime;
};

// value() throws when the lookup gives nothing, which fails the calling test.
std::string page(EmbeddedTable table) { return lookup_file(table, "/index.html").value().bytes; }

TEST(FileLookup, ResolvesPathsLikeTheConsoleAsksForThem) {
  // "//assets//app-B1x2.js" loses its empty segments and matches "/assets/app-B1x2.js" at the
  // first key. "/%FF%FE" decodes to invalid UTF-8, becomes replacement characters, matches no key
  // and ends at the page.
  const Case cases[] = {
      {"/", "<div id=\"root\">", "text/html"},
      {"", "<div id=\"root\">", "text/html"},
      {"/index.html", "<div id=\"root\">", "text/html"},
      {"/index%2ehtml", "<div id=\"root\">", "text/html"},  // decoded before the lookup
      {"/index%2Ehtml/", "<div id=\"root\">", "text/html"},
      {"/settings", "<div id=\"root\">", "text/html"},       // a view name: the page
      {"/INDEX.HTML", "<div id=\"root\">", "text/html"},     // keys are case-exact
      {"/assets/missing.js", "<div id=\"root\">", "text/html"},  // typed by content
      {"/assets/app-C3y4.css/", "margin: 0", "text/css"},
      {"/assets/app-B1x2.js", "fixture script", "text/javascript"},
      {"/assets\\app-B1x2.js", "fixture script", "text/javascript"},
      {"//assets//app-B1x2.js", "fixture script", "text/javascript"},
      {"/about", "<title>About</title>", "text/html"},       // "{}.html"
      {"/guide", "<title>Guide</title>", "text/html"},       // "{}/index.html"
      {"/guide/", "<title>Guide</title>", "text/html"},
      {"/assets/font-400.woff", "fixture woff body", "application/font-woff"},
      {"/assets/font-400.woff2", "fixture woff2 body", "application/font-woff"},
      {"/assets/logo.svg", "<svg", "image/svg+xml"},         // no sniffing for .svg
      {"/x.svg", "<div id=\"root\">", "text/html"},           // a fallback is the page, typed as the page
      {"/data.json", "\"fixture\"", "application/json"},     // a text/plain BOM falls through
      {"/%FF%FE", "<div id=\"root\">", "text/html"},
  };
  for (const Case& c : cases) {
    // Adds the request path to any failure message from this turn of the loop.
    SCOPED_TRACE(c.path);
    auto asset = lookup_file(fixture_files(), c.path);
    ASSERT_TRUE(asset.has_value());
    EXPECT_NE(asset->bytes.find(c.contains), std::string::npos);
    EXPECT_EQ(asset->mime, c.mime);
  }
}

TEST(FileLookup, UpperCasePathReachesThePageOnlyThroughTheLastFallback) {
  const LookupPlan plan = plan_lookup("/INDEX.HTML");
  EXPECT_EQ(plan.keys[0], "/INDEX.HTML");
  EXPECT_EQ(plan.keys[1], "/INDEX.HTML.html");
  EXPECT_EQ(plan.keys[2], "/INDEX.HTML/index.html");
  EXPECT_EQ(plan.keys[3], "/index.html");
  // An empty path is turned into "index.html" before the keys are built, so the page is already
  // the first key here, not just the last fallback.
  EXPECT_EQ(plan_lookup("").keys[0], "/index.html");
  EXPECT_EQ(plan_lookup("/").keys[0], "/index.html");
}

TEST(FileLookup, PageBytesAreMadeValidUtf8) {
  const std::string html = page(fixture_files());
  // EF BF BD is U+FFFD in UTF-8, which takes the place of the fixture's invalid byte.
  EXPECT_NE(html.find("a stray byte: \xEF\xBF\xBD -->"), std::string::npos);
  // Other files come back byte for byte.
  auto woff = lookup_file(fixture_files(), "/assets/font-400.woff");
  ASSERT_TRUE(woff);
  // The length 25 is 4 + 4 + 17 bytes. It has to be given, because without it the string would end
  // at the first NUL.
  EXPECT_EQ(woff->bytes, std::string("wOFF\0\1\0\0fixture woff body", 25));
}

TEST(FileLookup, PercentDecodingLeavesBrokenEscapesAlone) {
  // Hex digits count in either case. "%zz" has none and "%4" has only one, so both are copied as
  // they stand.
  EXPECT_EQ(percent_decode("a%2Fb%2e%zz%4"), "a/b.%zz%4");
  EXPECT_EQ(percent_decode("%"), "%");
}

std::vector<unsigned char> brotli(const std::string& text) {
  std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const uint8_t*>(text.data()), &size,
                                    out.data()));
  out.resize(size);
  return out;
}

TEST(FileLookup, AFileThatDoesNotDecodeGivesNothingNotThePage) {
  const auto good_page = brotli("<!doctype html><div id=\"root\"></div>");
  auto cut = brotli(std::string(5000, 'x') + "tail");
  // With half the stream gone, the decoder uses up its input and still asks for more.
  cut.resize(cut.size() / 2);
  const unsigned char garbage[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x12};
  // Keep these sorted by key, since find_file searches by halves. The entries only point into the
  // vectors above, which must outlive the lookups.
  const EmbeddedFile files[] = {
      {"/assets/broken.js", garbage, sizeof garbage},
      {"/assets/cut.css", cut.data(), cut.size()},
      {"/index.html", good_page.data(), good_page.size()},
  };
  // The first key matches, so the search stops before "/index.html" and the failed decode is the
  // answer.
  EXPECT_FALSE(lookup_file(files, "/assets/broken.js"));
  EXPECT_FALSE(lookup_file(files, "/assets/cut.css"));
  EXPECT_TRUE(lookup_file(files, "/assets/other.js"));  // falls back to the good page

  // Only when the page itself is missing or broken does a view name give nothing.
  const EmbeddedFile broken_page[] = {{"/index.html", garbage, sizeof garbage}};
  // "/settings" reaches the page through the last key, but the page's own stream does not decode.
  EXPECT_FALSE(lookup_file(broken_page, "/settings"));
  EXPECT_FALSE(lookup_file(EmbeddedTable{}, "/"));
}

}  // namespace
}  // namespace pelkrow::bundle
