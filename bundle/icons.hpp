#pragma once
#include "shell/common/rgba_image.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pelkrow::bundle {

using pelkrow::RgbaImage;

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
