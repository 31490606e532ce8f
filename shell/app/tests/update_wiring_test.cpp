// The setup hook's update step: the user's settings, the channel's URLs and
// the one line each outcome logs.
#include "shell/app/update_wiring.hpp"

#include "shell/server/tests/stderr_capture.hpp"
#include "shell/supervisor/tests/test_support.hpp"
#include "shell/tray/tests/fixture_supervisor.hpp"

#include "shell/updater/build_config.hpp"
#include "shell/updater/tests/without_write_rights.hpp"

#include <gtest/gtest.h>


namespace pelkrow {
namespace {

// What one start_updates call left behind: its stderr text and the state from the slot, which is
// null when no task was started.
struct Wired {
  std::string log;
  std::shared_ptr<UpdateState> state;
};

// An installed app folder, as `cmake --install` lays it out.
struct AppFolder {
  // Must stay above path, whose initialiser reads it; members are initialised in the order they
  // are declared.
  test::TempDir dir;
  std::filesystem::path path = dir.path() / "pelkrow-desktop";
  AppFolder() { test::write_file(path / ".pelkrow-app-folder", "installed\n"); }
};

// Runs start_updates once against a temporary home folder. An empty config_toml writes no file, so
// the user settings fall back to their defaults.
Wired wire_at(const std::optional<std::filesystem::path>& app_folder, const std::vector<std::string>& templates,
              const std::string& config_toml) {
  test::TempDir home;
  if (!config_toml.empty()) test::write_file(home.path() / "config.toml", config_toml);
  Runtime runtime(1, 1);
  auto slot = std::make_shared<UpdateStateSlot>();
  testing_support::StderrCapture log;
  start_updates(std::make_shared<test::FakeApp>(), runtime, templates,
                std::make_shared<Supervisor>(home.path(), std::nullopt), slot, app_folder);
  // The log is finished before the runtime shuts down, so nothing written during the shutdown can
  // get into the compared text.
  Wired wired{log.finish(), slot->get()};
  runtime.shutdown();  // the task was waiting for its first check
  return wired;
}

Wired wire(const std::vector<std::string>& templates, const std::string& config_toml) {
  // Lives until wire_at has returned, so the marker file is present while the install check runs.
  AppFolder installed;
  return wire_at(installed.path, templates, config_toml);
}

TEST(UpdateWiring, LogsOneLineAndStartsTheTaskOnlyWhenEveryTemplateGivesAnHttpsUrl) {
  // The second template spells its braces percent-encoded. Both spellings must be replaced, so the
  // two URLs end in /beta/m.json and /beta.
  auto on = wire({"https://a.example/{{channel}}/m.json", "https://b.example/%7B%7Bchannel%7D%7D"},
                 "[updates]\nchannel = \"beta\"\n");
  EXPECT_EQ(on.log,
            "[pelkrow-desktop] updates: beta channel, signed updates from https://a.example/beta/m.json, "
            "https://b.example/beta\n");
  ASSERT_TRUE(on.state);
  ASSERT_EQ(on.state->endpoint_urls.size(), 2u);
  EXPECT_EQ(on.state->endpoint_urls[1].buffer(), "https://b.example/beta");
  EXPECT_FALSE(on.state->has_pending());

  // One http endpoint turns updates off even though the first is https. The URL in the message
  // ends in stable, the channel used when no config file exists.
  auto second_bad = wire({"https://a.example/{{channel}}", "http://b.example/{{channel}}"}, "");
  EXPECT_EQ(second_bad.log, "[pelkrow-desktop] updates: off: update endpoint http://b.example/stable is not https\n");
  EXPECT_FALSE(second_bad.state);

  // The switch is looked at before the endpoints, so the beta channel set here appears nowhere in
  // the log.
  auto off = wire({"https://a.example/{{channel}}"}, "[updates]\ncheck = false\nchannel = \"beta\"\n");
  EXPECT_EQ(off.log, "[pelkrow-desktop] updates: checking is off ([updates] check = false)\n");
  EXPECT_FALSE(off.state);
}

// Known before any download: no task, so nothing is fetched and no Supervisor
// is stopped for an install that would fail.
TEST(UpdateWiring, UpdatesAreOffWhereNoInstallCanSucceed) {
  const std::vector<std::string> endpoint{"https://a.example/{{channel}}"};
  // An existing folder without the marker file that AppFolder writes.
  test::TempDir build_tree;
  auto unmarked = wire_at(build_tree.path(), endpoint, "");
  // The message names the canonical path, so the expected text resolves symlinks in the temp
  // folder's path too.
  EXPECT_EQ(unmarked.log, "[pelkrow-desktop] updates: off: the program does not run from an installed app folder (" +
                              std::filesystem::canonical(build_tree.path()).string() + " holds no .pelkrow-app-folder)\n");
  EXPECT_FALSE(unmarked.state);

  auto unknown = wire_at(std::nullopt, endpoint, "");
  EXPECT_EQ(unknown.log, "[pelkrow-desktop] updates: off: the app folder is unknown\n");
  EXPECT_FALSE(unknown.state);

  // A folder the user cannot write, as another user sees a system-wide install.
  AppFolder system_wide;
  // Other users can still enter and read the folder with these bits, so what stops the install is
  // the write right alone.
  std::filesystem::permissions(system_wide.dir.path(), std::filesystem::perms(0755));
  const std::string text = test::without_write_rights(system_wide.dir.path(), [&] {
    auto refused = wire_at(system_wide.path, endpoint, "");
    // Log and outcome are joined into one text because the helper hands back a single string.
    return refused.log + (refused.state ? "task started" : "");
  });
  // rfind with position 0 can match only at the very start, which makes this a prefix check. The
  // reason after the bracket is left open.
  EXPECT_EQ(text.rfind("[pelkrow-desktop] updates: off: the app folder " +
                           std::filesystem::canonical(system_wide.path).string() + " is not writable (",
                       0),
            0u)
      << text;
  EXPECT_EQ(text.find("task started"), std::string::npos) << text;
}

TEST(UpdateWiring, TheShippedBuildKeepsTheSpecifiedRhythm) {
  // The rhythm is read from the build itself here: 30 seconds to the first check, 6 * 60 * 60 =
  // 21600 seconds between checks and 60 between installs.
  const auto& timing = updater_build().timing;
  EXPECT_EQ(timing.first_check, std::chrono::seconds(30));
  EXPECT_EQ(timing.between_checks, std::chrono::seconds(6 * 60 * 60));
  EXPECT_EQ(timing.between_installs, std::chrono::seconds(60));
  auto on = wire({"https://a.example/{{channel}}"}, "");
  ASSERT_TRUE(on.state);
  // start_updates must pass the build's timing on to the task's state unchanged.
  EXPECT_EQ(on.state->timing.first_check, timing.first_check);
  EXPECT_EQ(on.state->timing.between_checks, timing.between_checks);
  EXPECT_EQ(on.state->timing.between_installs, timing.between_installs);
}

TEST(UpdateWiring, TheExitHookDoesNothingWhileNoTaskRuns) {
  auto slot = std::make_shared<UpdateStateSlot>();
  testing_support::StderrCapture log;
  // The hook is made and called at once over a slot that was never filled; the empty log shows
  // that it stayed silent.
  install_on_quit_hook(slot)();
  EXPECT_EQ(log.finish(), "");
}

}  // namespace
}  // namespace pelkrow
