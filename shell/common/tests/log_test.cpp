/*
 * Checks the debug switch, the stderr log line and the escaping of outside text against exact
 * expected results.
 */
#include "shell/common/log.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace pelkrow {
namespace {

TEST(DebugSwitch, ReadOnceAndEmptyValueCounts) {
  ::setenv("PELKROW_DESKTOP_DEBUG", "", 1);
  // An empty value still counts as on. The variable has to be set before the process's first call,
  // because that answer is kept.
  EXPECT_TRUE(debug_enabled());
  ::unsetenv("PELKROW_DESKTOP_DEBUG");
  EXPECT_TRUE(debug_enabled()) << "the switch is read once, at the first call";
}

TEST(LogLine, WritesOnePrefixedLine) {
  testing::internal::CaptureStderr();
  log_line("Pelkrow home: /tmp/x");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[pelkrow-desktop] Pelkrow home: /tmp/x\n");
}

TEST(LogLine, OutsideValuesStayOnTheirLine) {
  // Control characters and Unicode line separators become visible escapes, while a backslash is
  // not doubled and a lone \xc2 passes unchanged.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://u.example/p.tar.gz", "https://u.example/p.tar.gz"},
      {"a\n[pelkrow-desktop] updates: forged", "a\\n[pelkrow-desktop] updates: forged"},
      {"cr\r tab\t bell\x07 esc\x1b[2J del\x7f nul" + std::string(1, '\0'),
       "cr\\r tab\\t bell\\x07 esc\\x1b[2J del\\x7f nul\\x00"},
      {"next line \u0085 ls \u2028 ps \u2029", "next line \\u0085 ls \\u2028 ps \\u2029"},
      {"é ü 日本 \u2027 \u00a0 back\\slash", "é ü 日本 \u2027 \u00a0 back\\slash"},
      {"cut \xc2", "cut \xc2"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(one_line(in), out) << in;
}

}  // namespace
}  // namespace pelkrow
