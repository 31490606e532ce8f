/*
 * Inflates a whole in-memory brotli stream into a string, feeding the decoder at most 4096 bytes
 * of input a pass and collecting its output through a fixed buffer of the same size. Each pass
 * resumes from the count of bytes already consumed. The text is returned only if the stream ends
 * exactly at the last input byte.
 */
#include "bundle/brotli_stream.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>

namespace pelkrow::bundle {

namespace {

constexpr std::size_t k_chunk = 4096;

struct DecoderDeleter {
  void operator()(BrotliDecoderState* s) const { BrotliDecoderDestroyInstance(s); }
};

}  // namespace

std::optional<std::string> decode_brotli(std::span<const unsigned char> stream) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;

  std::string out;
  out.reserve(stream.size());  // grows as needed; text usually expands 3-4x
  std::array<uint8_t, k_chunk> buffer;
  std::size_t consumed = 0;
  for (;;) {
    std::size_t avail_in = std::min(k_chunk, stream.size() - consumed);
    const uint8_t* next_in = stream.data() + consumed;
    std::size_t avail_out = buffer.size();
    uint8_t* next_out = buffer.data();
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    // The decoder can stop with input unread when the buffer fills, so the next pass starts at its
    // pointer, not 4096 bytes on.
    consumed = static_cast<std::size_t>(next_in - stream.data());
    out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - avail_out);

    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (consumed != stream.size()) return std::nullopt;
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        if (consumed == stream.size()) return std::nullopt;  // cut short
        break;
      // Output can still be pending after the last input byte is consumed, so the end of input is
      // not tested here.
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return std::nullopt;
    }
  }
}

}  // namespace pelkrow::bundle
