#pragma once
#include <cstdint>
#include <vector>

namespace pelkrow {

// Straight RGBA pixels, row-major, four bytes per pixel.
struct TrayImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;

  bool operator==(const TrayImage&) const = default;
};

}  // namespace pelkrow
