#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pelkrow {

// Straight (not premultiplied) 8-bit RGBA pixels, row-major, top row first.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4

  bool operator==(const RgbaImage&) const = default;
};

// Decodes PNG bytes; nothing when they are not a readable PNG or a side is 0
// or larger than `max_side`.
std::optional<RgbaImage> decode_png_rgba(std::span<const std::uint8_t> png,
                                         std::uint32_t max_side = 4096);

}  // namespace pelkrow
