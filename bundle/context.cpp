/*
 * Decodes the compiled-in icons once at construction, skipping unreadable ones, and passes asset
 * requests on to the embedded file lookup.
 */
#include "bundle/context.hpp"

#include "bundle/file_lookup.hpp"

namespace pelkrow::bundle {

Context::Context() : icon_files_(app_icons()) {
  for (const IconFile& icon : icon_files_) {
    auto image = decode_png(icon.png);
    if (!image) continue;
    // Copied before the move below takes the pixels; the first 32x32 icon wins.
    if (!default_icon_ && image->width == 32 && image->height == 32) default_icon_ = *image;
    window_icons_.push_back(std::move(*image));
  }
}

std::optional<Asset> Context::asset(std::string_view path) const {
  return lookup_embedded(path);
}

}  // namespace pelkrow::bundle
