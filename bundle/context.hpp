#pragma once
#include "bundle/icons.hpp"
#include "bundle/identity.hpp"
#include "shell/server/proxy_state.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace pelkrow::bundle {

// Everything fixed at build time that start-up hands to the window layer:
// identity, configuration, the window icons and the embedded console files.
// Built once (start-up makes it on a thread of its own); read-only afterwards.
class Context {
 public:
  Context();

  const Identity& identity() const { return k_identity; }
  const BuildConfig& build_config() const { return k_build_config; }

  // The icons as PNG bytes, and those that decode as RGBA, smallest first.
  const std::vector<IconFile>& icon_files() const { return icon_files_; }
  const std::vector<RgbaImage>& window_icons() const { return window_icons_; }
  // The 32-pixel icon; nothing when it could not be decoded (start-up goes on).
  const std::optional<RgbaImage>& default_window_icon() const { return default_icon_; }

  // An embedded console file by request path (see lookup_embedded).
  std::optional<Asset> asset(std::string_view path) const;

 private:
  std::vector<IconFile> icon_files_;
  std::vector<RgbaImage> window_icons_;
  std::optional<RgbaImage> default_icon_;
};

}  // namespace pelkrow::bundle
