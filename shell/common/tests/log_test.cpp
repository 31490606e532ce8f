#include "shell/common/log.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace pelkrow {
namespace {

TEST(DebugSwitch, ReadOnceAndEmptyValueCounts) {
  ::setenv("PELKROW_DESKTOP_DEBUG", "", 1);
  EXPECT_TRUE(debug_enabled());
  ::unsetenv("PELKROW_DESKTOP_DEBUG");
  EXPECT_TRUE(debug_enabled()) << "the switch is read once, at the first call";
}

TEST(LogLine, WritesOnePrefixedLine) {
  testing::internal::CaptureStderr();
  log_line("Pelkrow home: /tmp/x");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[pelkrow-desktop] Pelkrow home: /tmp/x\n");
}

}  // namespace
}  // namespace pelkrow
