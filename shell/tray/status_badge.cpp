/*
 * Paints a status disc into a copy of an image by comparing each pixel's distance from the disc's
 * centre with the radius.
 */
#include "shell/tray/status_badge.hpp"

#include <algorithm>
#include <cmath>

namespace pelkrow {

TrayImage draw_status_badge(const TrayImage& image, BadgeColour colour) {
  TrayImage out = image;
  if (out.width == 0 || out.height == 0) return out;
  // Single precision throughout, so the edge pixels match the reference drawing.
  const float r = 0.18f * static_cast<float>(std::min(out.width, out.height));
  // The half pixel keeps the disc off the edge: for 100 by 100 pixels r is 18 and cx is 81.5, so
  // the disc ends at 99.5.
  const float cx = static_cast<float>(out.width) - r - 0.5f;
  const float cy = static_cast<float>(out.height) - r - 0.5f;
  const std::size_t available = out.pixels.size() / 4;
  for (std::uint32_t y = 0; y < out.height; ++y) {
    for (std::uint32_t x = 0; x < out.width; ++x) {
      const std::size_t index = std::size_t(y) * out.width + x;
      // Pixels are visited in index order, so once the buffer is too short for one, it is too
      // short for the rest.
      if (index >= available) return out;
      const float dx = static_cast<float>(x) + 0.5f - cx;
      const float dy = static_cast<float>(y) + 0.5f - cy;
      const float d = std::sqrt(dx * dx + dy * dy);
      std::uint8_t* pixel = &out.pixels[index * 4];
      if (d <= r) {
        std::copy(colour.begin(), colour.end(), pixel);
      } else if (d <= r + 1.5f) {
        // Clears the alpha byte alone; the colour bytes stay as they were.
        pixel[3] = 0;
      }
    }
  }
  return out;
}

}  // namespace pelkrow
