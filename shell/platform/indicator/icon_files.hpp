#pragma once
#include "shell/tray/tray_pixels.hpp"

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace pelkrow {

// `image` as PNG bytes; nothing when it cannot be encoded.
std::optional<std::string> encode_png(const TrayImage& image);

// The tray's icon files, in a folder only this user can enter. Tray hosts read
// the icon by name and cache it by name, so every image gets a new name.
class TrayIconFiles {
 public:
  // Makes the folder under XDG_RUNTIME_DIR, else under the temp folder.
  // Gives nothing and sets `error` when it cannot.
  static std::unique_ptr<TrayIconFiles> create(std::string& error);
  ~TrayIconFiles();
  TrayIconFiles(const TrayIconFiles&) = delete;
  TrayIconFiles& operator=(const TrayIconFiles&) = delete;

  const std::filesystem::path& folder() const { return folder_; }

  // Writes `image` under a fresh name and gives that name without ".png"
  // (the icon name inside folder()). The previous file stays, as a host may
  // still be reading it; older ones are removed.
  struct Written {
    std::string name;
    std::string error;  // set on failure
  };
  Written write(const TrayImage& image);

 private:
  explicit TrayIconFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::filesystem::path folder_;
  std::deque<std::filesystem::path> written_;
  unsigned long next_ = 0;
};

}  // namespace pelkrow
