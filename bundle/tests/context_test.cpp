/*
 * Exercises the data really compiled into the executable: the icons as a Context exposes them, and
 * the console files through lookup_embedded. The expected values depend on the build's own icons
 * and page, so replacing those can fail a test with no code changed.
 */
#include "bundle/context.hpp"
#include "bundle/embedded_table.hpp"
#include "bundle/file_lookup.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace pelkrow::bundle {
namespace {

TEST(Context, CarriesTheThreeIconsAndA32PixelWindowIcon) {
  const Context ctx;
  // Ends the test on a mismatch, since the indexing below needs three entries.
  ASSERT_EQ(ctx.icon_files().size(), 3u);
  EXPECT_EQ(ctx.icon_files()[0].name, "32x32.png");
  EXPECT_EQ(ctx.icon_files()[2].name, "128x128@2x.png");

  ASSERT_EQ(ctx.window_icons().size(), 3u);
  // Collected in a set, so the order of the decoded icons is not tested here.
  const std::set<std::uint32_t> sizes = {ctx.window_icons()[0].width, ctx.window_icons()[1].width,
                                         ctx.window_icons()[2].width};
  EXPECT_EQ(sizes, (std::set<std::uint32_t>{32, 128, 256}));
  ASSERT_TRUE(ctx.default_window_icon());
  const RgbaImage& icon = *ctx.default_window_icon();
  EXPECT_EQ(icon.height, 32u);
  ASSERT_EQ(icon.pixels.size(), 32u * 32u * 4u);
  // Corners are see-through, the middle is opaque.
  EXPECT_EQ(icon.pixels[3], 0);
  // Four bytes a pixel with alpha last: row 16, column 16 is pixel 528, and its alpha is byte 2115
  // of 4096.
  EXPECT_EQ(icon.pixels[(16 * 32 + 16) * 4 + 3], 255);
}

TEST(Context, RefusesBytesThatAreNotPng) {
  EXPECT_FALSE(decode_png("not a png"));
  EXPECT_FALSE(decode_png(""));
}

// The table compiled from the console's build output.
TEST(EmbeddedConsole, HoldsThePageItsScriptAndFonts) {
  auto page = lookup_embedded("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->mime, "text/html");
  EXPECT_NE(page->bytes.find("<div id=\"root\"></div>"), std::string::npos);
  const auto at = page->bytes.find("src=\"/assets/");
  ASSERT_NE(at, std::string::npos);
  // Skips the five characters of src=" so that the script path starts at its "/".
  const auto start = at + 5;
  const std::string script = page->bytes.substr(start, page->bytes.find('"', start) - start);
  auto js = lookup_embedded(script);
  ASSERT_TRUE(js) << script;
  // An unknown script name would fall back to the page and be typed "text/html", so this also
  // proves that the script itself was found.
  EXPECT_EQ(js->mime, "text/javascript");

  // Every entry decodes, and every font is typed by its signature.
  for (const EmbeddedFile& f : console_files()) {
    SCOPED_TRACE(std::string(f.key));
    auto asset = lookup_embedded(f.key);
    ASSERT_TRUE(asset);
    if (f.key.ends_with(".woff") || f.key.ends_with(".woff2")) {
      // The extension table has no row for either font extension, so this type can only come from
      // the signatures "wOFF" and "wOF2".
      EXPECT_EQ(asset->mime, "application/font-woff");
    }
  }
}

}  // namespace
}  // namespace pelkrow::bundle
