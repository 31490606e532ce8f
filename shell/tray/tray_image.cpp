#include "shell/tray/tray_image.hpp"

#include "shell/tray/status_badge.hpp"

#include <png.h>

#include <cstring>

namespace pelkrow {
namespace {

constexpr std::uint8_t tray_figure_png[] = {
#include "shell/tray/tray_figure_png.inc"
};

constexpr std::uint32_t figure_side = 32;
// A tray icon is small; anything larger is not ours.
constexpr std::uint32_t max_side = 1024;

}  // namespace

std::optional<TrayImage> decode_png_rgba(std::span<const std::uint8_t> png) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return std::nullopt;
  if (image.width == 0 || image.height == 0 || image.width > max_side ||
      image.height > max_side) {
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGBA;
  TrayImage out;
  out.width = image.width;
  out.height = image.height;
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

TrayImage tray_base_image() { return decode_tray_image(tray_figure_png); }

TrayImage decode_tray_image(std::span<const std::uint8_t> png) {
  if (auto decoded = decode_png_rgba(png)) return std::move(*decoded);
  return TrayImage{figure_side, figure_side,
                   std::vector<std::uint8_t>(std::size_t(figure_side) * figure_side * 4, 0)};
}

TrayImage tray_icon_image(const TrayState& state) {
  return draw_status_badge(tray_base_image(), tray_badge_colour(state));
}

}  // namespace pelkrow
