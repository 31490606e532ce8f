/*
 * Checks that window states survive a trip to disk and back, and that damaged input costs just the
 * entries it touches. The tests work in a temp folder named after the process id, wiped before and
 * after. The state file sits one level deeper, so saving has to make folders first.
 */
#include "shell/platform/gtk/window_state.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace pelkrow {
namespace {

namespace fs = std::filesystem;

class WindowStateFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("pelkrow-ws-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path file() const { return dir_ / "nested" / ".window-state.json"; }
  fs::path dir_;
};

TEST_F(WindowStateFile, RoundTripsThroughANewFolder) {
  WindowStates states{{"main", {10, 20, 1300, 900, false}}, {"view-1", {0, 0, 900, 700, true}}};
  ASSERT_EQ(save_window_states(file(), states), std::nullopt);
  auto back = load_window_states(file());
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back["main"].width, 1300);
  EXPECT_EQ(back["main"].y, 20);
  EXPECT_TRUE(back["view-1"].maximized);
  EXPECT_FALSE(fs::exists(file().string() + ".tmp"));
}

TEST_F(WindowStateFile, MissingBrokenOrUnsoundEntriesGiveNothingForThem) {
  EXPECT_TRUE(load_window_states(file()).empty());
  fs::create_directories(file().parent_path());
  std::ofstream(file()) << "{not json";
  EXPECT_TRUE(load_window_states(file()).empty());
  // "zero" fails the width check, "text" has a string for x and "list" is an array, so "main"
  // alone is kept, with maximized falling back to false.
  std::ofstream(file(), std::ios::trunc)
      << R"({"main":{"x":1,"y":2,"width":800,"height":600},)"
         R"("zero":{"x":1,"y":2,"width":0,"height":600},)"
         R"("text":{"x":"1","y":2,"width":800,"height":600},"list":[]})";
  auto states = load_window_states(file());
  ASSERT_EQ(states.size(), 1u);
  EXPECT_FALSE(states["main"].maximized);
}

}  // namespace
}  // namespace pelkrow
