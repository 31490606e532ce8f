#pragma once
#include "shell/common/rgba_image.hpp"

namespace pelkrow {

// The tray works on straight RGBA pixels, row-major, four bytes per pixel.
using TrayImage = RgbaImage;

}  // namespace pelkrow
