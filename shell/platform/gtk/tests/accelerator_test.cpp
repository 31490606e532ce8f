/*
 * Checks a table of accelerator strings against the expected GTK notation, with nullopt where an
 * unknown modifier, a missing key or empty text must give none; in "CmdOrCtrl++" the second plus
 * is the key itself.
 */
#include "shell/platform/gtk/accelerator.hpp"

#include <gtest/gtest.h>

namespace pelkrow {
namespace {

TEST(GtkAcceleratorText, TranslatesFrameworkNotation) {
  struct Case {
    const char* in;
    std::optional<std::string> out;
  } cases[] = {
      {"CmdOrCtrl+M", "<Control>m"},
      {"CmdOrCtrl+R", "<Control>r"},
      {"Alt+CmdOrCtrl+M", "<Alt><Control>m"},
      {"Shift+Ctrl+F11", "<Shift><Control>F11"},
      {"CmdOrCtrl++", "<Control>plus"},
      {"Hyper+M", std::nullopt},
      {"CmdOrCtrl+", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(gtk_accelerator_text(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace pelkrow
