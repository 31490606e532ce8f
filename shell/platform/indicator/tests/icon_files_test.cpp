/*
 * Covers where the icon folder is made, who may enter it, how its files come and go, and which
 * images the encoder turns away. The folder's place is steered through the process environment,
 * which a guard restores after each use, so code on another thread must not read the environment
 * meanwhile.
 */
#include "shell/platform/indicator/icon_files.hpp"

#include "shell/tray/tray_image.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <span>
#include <sys/stat.h>

namespace pelkrow {
namespace {

namespace fs = std::filesystem;

// Sets XDG_RUNTIME_DIR for one scope, or unsets it when given null. A variable that was unset
// before is unset again, not left as an empty string.
class ScopedRuntimeDir {
 public:
  explicit ScopedRuntimeDir(const char* value) {
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_ = old;
    if (value) ::setenv("XDG_RUNTIME_DIR", value, 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
  }
  ~ScopedRuntimeDir() {
    if (old_) ::setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
  }

 private:
  std::optional<std::string> old_;
};

fs::path fresh_dir() {
  std::random_device random;
  auto dir = fs::temp_directory_path() / ("pelkrow-icon-test-" + std::to_string(random()));
  fs::create_directories(dir);
  return dir;
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(TrayIconFiles, PrivateFolderWithFreshNamesAndFewFilesKept) {
  const fs::path runtime = fresh_dir();
  ScopedRuntimeDir env(runtime.c_str());
  std::string error;
  // Declared outside the block so the path can still be checked once the destructor has run.
  fs::path folder;
  {
    auto files = TrayIconFiles::create(error);
    ASSERT_TRUE(files) << error;
    folder = files->folder();
    EXPECT_EQ(folder.parent_path(), runtime);
    struct stat info{};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const TrayImage first = tray_icon_image(TrayState::clear());
    const TrayImage second = tray_icon_image(TrayState::all_stopped());
    auto a = files->write(first);
    auto b = files->write(second);
    // The third write pushes out the first file. It repeats the first image, yet still gets a name
    // of its own.
    auto c = files->write(first);
    ASSERT_TRUE(a.error.empty() && b.error.empty() && c.error.empty());
    EXPECT_NE(a.name, b.name);
    EXPECT_NE(b.name, c.name);
    EXPECT_FALSE(fs::exists(folder / (a.name + ".png")));
    EXPECT_TRUE(fs::exists(folder / (b.name + ".png")));

    const std::string png = read_all(folder / (b.name + ".png"));
    auto decoded = decode_png_rgba(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, second);
  }
  EXPECT_FALSE(fs::exists(folder));
  fs::remove_all(runtime);
}

TEST(TrayIconFiles, WithoutAUsableRuntimeDirTheTempFolderServes) {
  // Null unsets the variable, the second value lacks the leading slash, and the third is absolute
  // but not a directory. The cast gives the list one element type.
  for (const char* value : {static_cast<const char*>(nullptr), "relative/dir", "/nonexistent-pelkrow"}) {
    ScopedRuntimeDir env(value);
    std::string error;
    auto files = TrayIconFiles::create(error);
    ASSERT_TRUE(files) << error;
    EXPECT_EQ(files->folder().parent_path(), fs::temp_directory_path());
  }
}

TEST(TrayIconFiles, EncodeRefusesInconsistentImages) {
  EXPECT_FALSE(encode_png(TrayImage{}));
  // 2 by 2 pixels need 16 bytes, so 15 is one short.
  EXPECT_FALSE(encode_png(TrayImage{2, 2, std::vector<std::uint8_t>(15)}));
  EXPECT_TRUE(encode_png(TrayImage{1, 1, {1, 2, 3, 4}}));
}

}  // namespace
}  // namespace pelkrow
