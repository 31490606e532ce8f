// The settings the shell makes for itself and its web engine: a value the user
// set (an empty one too) wins and reaches the programs the shell starts
// unchanged; a value the shell set reaches none of them. Each case runs in a
// process of its own, since the settings are the process's environment.
#include "shell/common/own_environment.hpp"
#include "shell/platform/gtk/lookup_order.hpp"
#include "shell/platform/gtk/software_drawing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace pelkrow {
namespace {

using Env = std::vector<std::pair<const char*, std::optional<std::string>>>;

// Sets `user` as the environment the shell was started with, runs `make`,
// then checks the shell's own environment and what a child would get. Exits 0
// when both match, else prints the difference.
[[noreturn]] void run_case(const Env& user, void (*make)(), const Env& own, const Env& children) {
  for (const auto& [name, value] : user) {
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  make();
  const auto child_env = environment_for_user_programs();
  bool ok = true;
  for (const auto& [name, want] : own) {
    const char* got = std::getenv(name);
    if ((got != nullptr) != want.has_value() || (got && *want != got)) {
      std::cerr << "own " << name << ": " << (got ? got : "(unset)") << "\n";
      ok = false;
    }
  }
  for (const auto& [name, want] : children) {
    const std::string prefix = std::string(name) + "=";
    const auto it = std::find_if(child_env.begin(), child_env.end(),
                                 [&](const std::string& e) { return e.starts_with(prefix); });
    const bool has = it != child_env.end();
    if (has != want.has_value() || (has && it->substr(prefix.size()) != *want)) {
      std::cerr << "child " << name << ": " << (has ? *it : "(unset)") << "\n";
      ok = false;
    }
  }
  std::exit(ok ? 0 : 1);
}

const std::nullopt_t unset = std::nullopt;

TEST(OwnSettings, SoftwareDrawingOnlyWithTheDmabufRendererOffAndTheUsersValuesWin) {
  struct Case {
    const char* what;
    Env user, own, children;
  };
  const Case cases[] = {
      {"nothing set",
       {{"WEBKIT_DISABLE_DMABUF_RENDERER", unset}, {"GDK_GL", unset}, {"WEBKIT_WEB_RENDER_DEVICE_FILE", unset}},
       {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}, {"GDK_GL", "disable"}, {"WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/null"}},
       {{"WEBKIT_DISABLE_DMABUF_RENDERER", unset}, {"GDK_GL", unset}, {"WEBKIT_WEB_RENDER_DEVICE_FILE", unset}}},
      {"the user keeps the DMA-BUF renderer",
       {{"WEBKIT_DISABLE_DMABUF_RENDERER", "0"}, {"GDK_GL", unset}, {"WEBKIT_WEB_RENDER_DEVICE_FILE", unset}},
       {{"WEBKIT_DISABLE_DMABUF_RENDERER", "0"}, {"GDK_GL", unset}, {"WEBKIT_WEB_RENDER_DEVICE_FILE", unset}},
       {{"WEBKIT_DISABLE_DMABUF_RENDERER", "0"}, {"GDK_GL", unset}, {"WEBKIT_WEB_RENDER_DEVICE_FILE", unset}}},
      {"the user's GL and device settings",
       {{"WEBKIT_DISABLE_DMABUF_RENDERER", unset}, {"GDK_GL", "always"},
        {"WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/dri/renderD128"}},
       {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}, {"GDK_GL", "always"},
        {"WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/dri/renderD128"}},
       {{"WEBKIT_DISABLE_DMABUF_RENDERER", unset}, {"GDK_GL", "always"},
        {"WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/dri/renderD128"}}},
      {"empty user values are values",
       {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}, {"GDK_GL", ""}, {"WEBKIT_WEB_RENDER_DEVICE_FILE", ""}},
       {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}, {"GDK_GL", ""}, {"WEBKIT_WEB_RENDER_DEVICE_FILE", ""}},
       {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}, {"GDK_GL", ""}, {"WEBKIT_WEB_RENDER_DEVICE_FILE", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(run_case(c.user, use_software_drawing, c.own, c.children), ::testing::ExitedWithCode(0), "");
  }
}

TEST(OwnSettings, TheUsersPreloadListWinsAndReachesChildrenUnchanged) {
  const std::string engine_first = loaded_library_path("libflite_cmu_time_awb.so.1");
  struct Case {
    const char* what;
    std::optional<std::string> user, own;
  };
  const Case cases[] = {
      {"none: the engine's libraries, for the shell only",
       unset, engine_first.empty() ? std::optional<std::string>() : engine_first},
      {"the user's list", "/usr/lib/libuser-choice.so", "/usr/lib/libuser-choice.so"},
      {"an empty list", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<std::string> to_children = c.user;
    EXPECT_EXIT(run_case({{"LD_PRELOAD", c.user}}, look_up_engine_libraries_first, {{"LD_PRELOAD", c.own}},
                         {{"LD_PRELOAD", to_children}}),
                ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
}  // namespace pelkrow
