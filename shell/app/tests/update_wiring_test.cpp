// The setup hook's update step: the user's settings, the channel's URLs and
// the one line each outcome logs.
#include "shell/app/update_wiring.hpp"

#include "shell/server/tests/stderr_capture.hpp"
#include "shell/supervisor/tests/test_support.hpp"
#include "shell/tray/tests/fixture_supervisor.hpp"

#include <gtest/gtest.h>

namespace pelkrow {
namespace {

struct Wired {
  std::string log;
  std::shared_ptr<UpdateState> state;
};

Wired wire(const std::vector<std::string>& templates, const std::string& config_toml) {
  test::TempDir home;
  if (!config_toml.empty()) test::write_file(home.path() / "config.toml", config_toml);
  Runtime runtime(1, 1);
  auto slot = std::make_shared<UpdateStateSlot>();
  testing_support::StderrCapture log;
  start_updates(std::make_shared<test::FakeApp>(), runtime, templates,
                std::make_shared<Supervisor>(home.path(), std::nullopt), slot);
  Wired wired{log.finish(), slot->get()};
  runtime.shutdown();  // the task was waiting for its first check
  return wired;
}

TEST(UpdateWiring, LogsOneLineAndStartsTheTaskOnlyWhenEveryTemplateGivesAnHttpsUrl) {
  auto on = wire({"https://a.example/{{channel}}/m.json", "https://b.example/%7B%7Bchannel%7D%7D"},
                 "[updates]\nchannel = \"beta\"\n");
  EXPECT_EQ(on.log,
            "[pelkrow-desktop] updates: beta channel, signed updates from https://a.example/beta/m.json, "
            "https://b.example/beta\n");
  ASSERT_TRUE(on.state);
  ASSERT_EQ(on.state->endpoint_urls.size(), 2u);
  EXPECT_EQ(on.state->endpoint_urls[1].buffer(), "https://b.example/beta");
  EXPECT_FALSE(on.state->has_pending());

  auto second_bad = wire({"https://a.example/{{channel}}", "http://b.example/{{channel}}"}, "");
  EXPECT_EQ(second_bad.log, "[pelkrow-desktop] updates: off: update endpoint http://b.example/stable is not https\n");
  EXPECT_FALSE(second_bad.state);

  auto off = wire({"https://a.example/{{channel}}"}, "[updates]\ncheck = false\nchannel = \"beta\"\n");
  EXPECT_EQ(off.log, "[pelkrow-desktop] updates: checking is off ([updates] check = false)\n");
  EXPECT_FALSE(off.state);
}

TEST(UpdateWiring, TheExitHookDoesNothingWhileNoTaskRuns) {
  auto slot = std::make_shared<UpdateStateSlot>();
  testing_support::StderrCapture log;
  install_on_quit_hook(slot)();
  EXPECT_EQ(log.finish(), "");
}

}  // namespace
}  // namespace pelkrow
