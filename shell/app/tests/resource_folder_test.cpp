/*
 * Builds small folder trees in the temp directory and checks which folder is chosen for an
 * executable path in each. The executables are not created, as only their paths are used.
 */
#include "shell/app/resource_folder.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

namespace pelkrow {
namespace {

namespace fs = std::filesystem;

TEST(ResourceFolder, PrefersTheInstalledLibFolderElseTheExecutablesOwn) {
  // The process id keeps parallel runs apart; the removal clears leftovers under the same name.
  auto root = fs::temp_directory_path() / ("pelkrow-res-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "usr" / "bin");
  fs::create_directories(root / "usr" / "lib" / "pelkrow-desktop");
  fs::create_directories(root / "opt" / "bin");
  fs::create_directories(root / "build");

  EXPECT_EQ(resource_folder(root / "usr" / "bin" / "pelkrow-desktop"), root / "usr" / "lib" / "pelkrow-desktop");
  // There is no lib/pelkrow-desktop beside this bin folder, so bin itself is chosen.
  EXPECT_EQ(resource_folder(root / "opt" / "bin" / "pelkrow-desktop"), root / "opt" / "bin");
  EXPECT_EQ(resource_folder(root / "build" / "pelkrow-desktop"), root / "build");
  EXPECT_EQ(resource_folder(std::nullopt), std::nullopt);
  EXPECT_EQ(resource_folder(fs::path("pelkrow-desktop")), std::nullopt);
  fs::remove_all(root);
}

}  // namespace
}  // namespace pelkrow
