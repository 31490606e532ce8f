#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace pelkrow::bundle {

// Decompresses one complete raw brotli stream. Nothing when the stream is
// corrupt, cut short, or followed by stray bytes: never a part of the file.
std::optional<std::string> decode_brotli(std::span<const unsigned char> stream);

}  // namespace pelkrow::bundle
