#pragma once
#include "shell/tray/tray_pixels.hpp"
#include "shell/tray/tray_state.hpp"

namespace pelkrow {

// A copy of `image` with a disc in `colour` in its bottom-right corner, set
// off by a transparent ring 1.5 pixels wide. The disc's radius is 0.18 of the
// shorter side.
TrayImage draw_status_badge(const TrayImage& image, BadgeColour colour);

}  // namespace pelkrow
