/*
 * Checks the choice of folder over a table of made-up inputs, then the reading of the real process
 * environment.
 */
#include "shell/app/home_folder.hpp"

#include <gtest/gtest.h>

namespace pelkrow {
namespace {

TEST(HomeFolder, FollowsTheVariablesInOrder) {
  const std::filesystem::path cwd = "/work/here";
  // The inputs stand in the order pelkrow_home, userprofile, home, cwd. Unset and empty differ for
  // userprofile: with home /home/me, nullopt gives /home/me/.pelkrow, while an empty text gives
  // /work/here/.pelkrow.
  struct Case {
    const char* name;
    HomeInputs in;
    std::filesystem::path expected;
  } cases[] = {
      {"absolute PELKROW_HOME", {"/data/pk", "/users/me", "/home/me", cwd}, "/data/pk"},
      {"relative PELKROW_HOME", {"rel/pk", "/users/me", std::nullopt, cwd}, "/work/here/rel/pk"},
      {"empty PELKROW_HOME", {"", "/users/me", std::nullopt, cwd}, "/users/me/.pelkrow"},
      {"USERPROFILE wins over HOME", {std::nullopt, "/users/me", "/home/me", cwd}, "/users/me/.pelkrow"},
      {"empty USERPROFILE still wins", {std::nullopt, "", "/home/me", cwd}, "/work/here/.pelkrow"},
      {"HOME without USERPROFILE", {std::nullopt, std::nullopt, "/home/me", cwd}, "/home/me/.pelkrow"},
      {"neither", {std::nullopt, std::nullopt, std::nullopt, cwd}, "/work/here/.pelkrow"},
      {"relative HOME", {std::nullopt, std::nullopt, "me", cwd}, "/work/here/me/.pelkrow"},
      {"no current directory", {std::nullopt, std::nullopt, std::nullopt, std::nullopt}, ".pelkrow"},
      {"relative, no current directory", {"rel", std::nullopt, std::nullopt, std::nullopt}, "rel"},
  };
  // The case name is printed on a mismatch, since the loop reports the same source line for each
  // case.
  for (const auto& c : cases) EXPECT_EQ(resolve_home_folder(c.in), c.expected) << c.name;
}

TEST(HomeFolder, ReadsHomeOnlyWithoutUserProfile) {
  // Both variables are set at first, so an absent home shows that HOME was skipped, not that it
  // was missing.
  setenv("USERPROFILE", "/users/me", 1);
  setenv("HOME", "/home/me", 1);
  EXPECT_FALSE(read_home_inputs().home.has_value());
  unsetenv("USERPROFILE");
  EXPECT_EQ(read_home_inputs().home, "/home/me");
  EXPECT_TRUE(read_home_inputs().cwd.has_value());
}

}  // namespace
}  // namespace pelkrow
