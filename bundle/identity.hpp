#pragma once
#include <array>
#include <string_view>

namespace pelkrow::bundle {

// What the application is, fixed at build time.
struct Identity {
  std::string_view product_name;  // also the window title
  std::string_view version;
  std::string_view identifier;
  std::string_view package_name;
  std::string_view description;
};

inline constexpr Identity k_identity{
    .product_name = "Pelkrow",
    .version = "0.1.1",
    .identifier = "dev.pelkrow.desktop",
    .package_name = "pelkrow-desktop",
    .description = "Pelkrow desktop shell (M4): a window, a native menu and the loopback proxy "
                   "to the Supervisor.",
};

// How the bundle is put together.
struct BuildConfig {
  std::string_view console_output;  // relative to the bundle folder
  std::string_view external_binary;  // the Node.js runtime shipped beside the executable
  std::array<std::string_view, 3> icons;  // bundle/icons, smallest first
};

inline constexpr BuildConfig k_build_config{
    .console_output = "../dist",
    .external_binary = "binaries/pelkrow-node",
    .icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png"},
};

}  // namespace pelkrow::bundle
