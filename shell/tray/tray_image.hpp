#pragma once
#include "shell/tray/tray_pixels.hpp"
#include "shell/tray/tray_state.hpp"

#include <cstdint>
#include <optional>
#include <span>

namespace pelkrow {

// `png` decoded, or a fully transparent 32x32 image when it does not decode.
TrayImage decode_tray_image(std::span<const std::uint8_t> png);

// The built-in 32x32 tray figure, decoded afresh; a fully transparent 32x32
// image when it does not decode.
TrayImage tray_base_image();

// The tray icon for a state: the figure with the state's badge.
TrayImage tray_icon_image(const TrayState& state);

}  // namespace pelkrow
