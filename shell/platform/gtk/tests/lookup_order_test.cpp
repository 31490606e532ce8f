/*
 * Looks up the C library this process runs on and expects an existing path.
 */
#include "shell/platform/gtk/lookup_order.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace pelkrow {
namespace {

TEST(LoadedLibraryPath, GivesTheLoadedFileOfExactlyThatName) {
  const auto libc = loaded_library_path("libc.so.6");
  ASSERT_FALSE(libc.empty());
  EXPECT_EQ(std::filesystem::path(libc).filename(), "libc.so.6");
  EXPECT_TRUE(std::filesystem::exists(libc));

  // A name cut short at either end, an empty one and a bare slash must not match.
  for (const char* name : {"", "libc.so", "c.so.6", "libpelkrow-not-loaded.so.1", "/"})
    EXPECT_EQ(loaded_library_path(name), "") << name;
}

}  // namespace
}  // namespace pelkrow
