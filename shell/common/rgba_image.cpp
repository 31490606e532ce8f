/*
 * Decodes a PNG in memory through libpng's simplified API. The header is read first and its size
 * checked against the limit, and only then is the pixel buffer allocated and filled.
 */
#include "shell/common/rgba_image.hpp"

#include <png.h>

#include <cstring>

namespace pelkrow {

std::optional<RgbaImage> decode_png_rgba(std::span<const std::uint8_t> png,
                                         std::uint32_t max_side) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return std::nullopt;
  if (image.width == 0 || image.height == 0 || image.width > max_side ||
      image.height > max_side) {
    png_image_free(&image);
    return std::nullopt;
  }
  // Must come before PNG_IMAGE_SIZE, which depends on it: 10 by 5 pixels give 200 bytes.
  image.format = PNG_FORMAT_RGBA;
  RgbaImage out;
  out.width = image.width;
  out.height = image.height;
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

}  // namespace pelkrow
