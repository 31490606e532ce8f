/*
 * Collects the configured icons from the embedded icon table, as views rather than copies, and
 * adapts the shared PNG decoder to string views.
 */
#include "bundle/icons.hpp"

#include "bundle/embedded_table.hpp"
#include "bundle/identity.hpp"

#include <cstring>
#include <string>

namespace pelkrow::bundle {

std::vector<IconFile> app_icons() {
  std::vector<IconFile> icons;
  for (std::string_view path : k_build_config.icons) {
    // "icons/32x32.png" gives "32x32.png"; without a "/", npos + 1 wraps to 0 and the whole path
    // is kept.
    const std::string_view name = path.substr(path.rfind('/') + 1);
    const std::string key = "/" + std::string(name);
    if (const EmbeddedFile* f = find_file(icon_files(), key))
      icons.push_back({name, {reinterpret_cast<const char*>(f->data), f->size}});
  }
  return icons;
}

std::optional<RgbaImage> decode_png(std::string_view png) {
  return decode_png_rgba({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()});
}

}  // namespace pelkrow::bundle
