#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pelkrow::bundle {

// An image as 8-bit red, green, blue, alpha rows, top row first.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4
};

// One of the application's icons as compiled in: its file name and PNG bytes.
struct IconFile {
  std::string_view name;  // "32x32.png", "128x128.png", "128x128@2x.png"
  std::string_view png;
};

// The icons in bundle order (32, 128, 256 pixels square).
std::vector<IconFile> app_icons();

// Decodes PNG bytes to RGBA; nothing when they are not a readable PNG.
std::optional<RgbaImage> decode_png(std::string_view png);

}  // namespace pelkrow::bundle
