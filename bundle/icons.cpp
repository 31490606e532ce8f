#include "bundle/icons.hpp"

#include "bundle/embedded_table.hpp"
#include "bundle/identity.hpp"

#include <png.h>

#include <cstring>
#include <string>

namespace pelkrow::bundle {

std::vector<IconFile> app_icons() {
  std::vector<IconFile> icons;
  for (std::string_view path : k_build_config.icons) {
    const std::string_view name = path.substr(path.rfind('/') + 1);
    const std::string key = "/" + std::string(name);
    if (const EmbeddedFile* f = find_file(icon_files(), key))
      icons.push_back({name, {reinterpret_cast<const char*>(f->data), f->size}});
  }
  return icons;
}

std::optional<RgbaImage> decode_png(std::string_view png) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return std::nullopt;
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

}  // namespace pelkrow::bundle
