#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace pelkrow {

// Where and how big a window was when it was last seen, by window label.
struct SavedWindowState {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool maximized = false;
};

using WindowStates = std::map<std::string, SavedWindowState>;

// Reads the state file; a missing or unreadable file, or entries that are not
// sound, give nothing for those windows.
WindowStates load_window_states(const std::filesystem::path& file);

// Writes the whole file through a temporary file in the same folder, making
// the folder when needed. Gives an error text on failure.
std::optional<std::string> save_window_states(const std::filesystem::path& file,
                                              const WindowStates& states);

}  // namespace pelkrow
