#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace pelkrow {

// What the home folder is settled from; absent values were not set.
struct HomeInputs {
  std::optional<std::string> pelkrow_home;  // PELKROW_HOME
  std::optional<std::string> userprofile;   // USERPROFILE
  std::optional<std::string> home;          // HOME, read only without USERPROFILE
  std::optional<std::filesystem::path> cwd;  // none when it cannot be read
};

// PELKROW_HOME when set and not empty, else `.pelkrow` under USERPROFILE
// (also when empty), else HOME, else nothing; relative results are made
// absolute against the current directory when there is one.
std::filesystem::path resolve_home_folder(const HomeInputs& in);

// The inputs from this process's environment and current directory.
HomeInputs read_home_inputs();

}  // namespace pelkrow
