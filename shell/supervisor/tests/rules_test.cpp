/*
 * Tables of inputs and wanted results for two text rules: which version strings of node are
 * accepted, and how a PATH value is turned into a list of folders without repeats and joined
 * again.
 */
#include "shell/supervisor/child_path.hpp"
#include "shell/supervisor/node_version.hpp"

#include <gtest/gtest.h>

namespace pelkrow {
namespace {

TEST(SupervisorNodeVersion, Rule) {
  // A lower-case v, a major and a minor number are required, while the part after the minor may be
  // missing or carry a suffix. 4294967296 is 2 to the power of 32, one more than 32 bits can hold.
  const std::pair<const char*, bool> cases[] = {
      {"v22.11.0", false}, {"v22.12.0", true}, {"v23.0.0", true},   {"v24.1", true},
      {"v22.12.0-rc.1", true}, {"v+22.+12.0", true}, {"v100.0.0", true},
      {"22.12.0", false},  {"v22", false},      {"", false},         {"v22.", false},
      {"v4294967296.0.0", false},  // overflow of the major number
      {"v22.4294967296", false},   {"V22.12.0", false}, {"v-22.12.0", false}, {"v21.99.0", false},
  };
  for (const auto& [out, ok] : cases) EXPECT_EQ(node_version_ok(out), ok) << out;
}

TEST(SupervisorChildPath, DedupeAndJoin) {
  struct Case {
    std::optional<std::string_view> path;
    std::string want;
  };
  // /usr//bin and /usr/./bin count as the same folder as /usr/bin/, and the spelling that comes
  // first is kept, trailing slash included.
  const Case cases[] = {
      {"/usr/bin::/bin:/usr/bin", "/usr/bin:/bin"},
      {"/usr/bin/:/usr/bin:/usr//bin:/usr/./bin", "/usr/bin/"},
      {"a:./a:a/", "a:./a"},  // "./a" keeps its leading dot: another path than "a"
      {":::", ""},
      {"", ""},
      {std::nullopt, ""},
      {"/opt/node/bin:/usr/local/bin:/opt/node/bin/", "/opt/node/bin:/usr/local/bin"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(child_path(c.path).value, c.want) << (c.path ? *c.path : "(unset)");
  }
  // The folders stay in the order of their first appearance and are not sorted.
  EXPECT_EQ(child_path("/b:/a:/b").folders, (std::vector<std::string>{"/b", "/a"}));
}

TEST(SupervisorChildPath, AnEntryHoldingTheSeparatorFailsTheJoin) {
  EXPECT_EQ(join_path_entries({"/a", "/b:c"}), std::nullopt);
  EXPECT_EQ(join_path_entries({"/a", "/b"}), "/a:/b");
  // Joining nothing gives an empty string, which is a valid result and differs from the nullopt of
  // a failed join.
  EXPECT_EQ(join_path_entries({}), "");
}

}  // namespace
}  // namespace pelkrow
