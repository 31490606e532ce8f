/*
 * Checks decode_brotli against streams made on the spot with the brotli encoder. Intact streams
 * must come back byte for byte, an empty text included, while damaged ones must give nothing at
 * all.
 */
#include "bundle/brotli_stream.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelkrow::bundle {
namespace {

std::vector<unsigned char> compress(const std::string& text, int quality) {
  std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  // Goes in as the room in `out` and comes back as the bytes written, to which `out` is then cut.
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                                    text.size(), reinterpret_cast<const uint8_t*>(text.data()),
                                    &size, out.data()));
  out.resize(size);
  return out;
}

// Text that expands far beyond its stored size, and random-looking bytes that do
// not shrink (stored as uncompressed meta-blocks), both spanning many chunks.
TEST(BrotliStream, DecodesWholeStreamsAcrossChunks) {
  std::string repetitive;
  // Seven bytes a line make 140000 in all, more than 34 output buffers of 4096.
  for (int i = 0; i < 20000; ++i) repetitive += "line " + std::to_string(i % 7) + "\n";
  std::string noise(30000, '\0');
  uint32_t x = 12345;
  // The fixed seed gives the same bytes on every run; the shift keeps the top byte of the 32-bit
  // state.
  for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);

  for (const std::string& text : {repetitive, noise, std::string()}) {
    const auto stream = compress(text, 11);
    auto decoded = decode_brotli(stream);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, text);
  }
  EXPECT_LE(compress(noise, 11).size(), noise.size() + 8);
}

TEST(BrotliStream, RefusesDamagedStreams) {
  std::string text(20000, 'a');
  // For multiples of 13, i % 26 is 0 or 13, so this writes "a" and "n" in turn.
  for (std::size_t i = 0; i < text.size(); i += 13) text[i] = static_cast<char>('a' + i % 26);
  const auto good = compress(text, 9);

  auto cut = good;
  cut.resize(good.size() - 3);
  auto trailing = good;
  trailing.push_back(0);
  // Unlike the stream of an empty text, zero bytes hold no end of stream, so this counts as cut
  // short.
  const std::vector<unsigned char> empty;

  EXPECT_FALSE(decode_brotli(cut));
  EXPECT_FALSE(decode_brotli(trailing));
  EXPECT_FALSE(decode_brotli(empty));
}

}  // namespace
}  // namespace pelkrow::bundle
