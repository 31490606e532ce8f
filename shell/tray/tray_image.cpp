/*
 * Decodes the PNG bytes built into the program into an RGBA image and draws a state's badge on it,
 * with a transparent image in place of one that does not decode, so callers get an image either
 * way.
 */
#include "shell/tray/tray_image.hpp"

#include "shell/tray/status_badge.hpp"


namespace pelkrow {
namespace {

constexpr std::uint8_t tray_figure_png[] = {
#include "shell/tray/tray_figure_png.inc"
};

constexpr std::uint32_t figure_side = 32;
// A tray icon is small; anything larger is not ours.
constexpr std::uint32_t max_side = 1024;

}  // namespace

TrayImage tray_base_image() { return decode_tray_image(tray_figure_png); }

TrayImage decode_tray_image(std::span<const std::uint8_t> png) {
  // The side limit makes an oversized PNG fail like a broken one, so it too becomes the
  // transparent 32x32 image.
  if (auto decoded = decode_png_rgba(png, max_side)) return std::move(*decoded);
  return TrayImage{figure_side, figure_side,
                   std::vector<std::uint8_t>(std::size_t(figure_side) * figure_side * 4, 0)};
}

TrayImage tray_icon_image(const TrayState& state) {
  return draw_status_badge(tray_base_image(), tray_badge_colour(state));
}

}  // namespace pelkrow
