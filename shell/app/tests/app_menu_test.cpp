/*
 * Drives on_menu_event and build_app_menu without a display, using windows that record what is
 * done to them. The fake app looks its windows up by label, so a test can take one away or make
 * its script evaluation fail, then compare the recorded scripts, minimize counts and stderr text.
 */
#include "shell/app/app_menu.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace pelkrow {
namespace {

// Records scripts and minimize calls; the other window actions have no effect.
class FakeWindow : public WindowHandle {
 public:
  explicit FakeWindow(std::string label) : label_(std::move(label)) {}
  std::string label() const override { return label_; }
  bool is_visible() const override { return true; }
  void show() override {}
  void unminimize() override {}
  void minimize() override { ++minimized; }
  void set_focus() override {}
  std::optional<std::string> eval(std::string_view script) override {
    // The script is recorded even when an error is about to be returned, so a refused evaluation
    // still shows up in the list.
    scripts.emplace_back(script);
    return eval_error;
  }
  std::vector<std::string> scripts;
  int minimized = 0;
  std::optional<std::string> eval_error;

 private:
  std::string label_;
};

class FakeApp : public AppHandle {
 public:
  // Runs the work at once on the calling thread, so anything posted is finished before the call
  // returns.
  void post_main(std::function<void()> work) override { work(); }
  std::shared_ptr<WindowHandle> window(std::string_view label) override {
    auto it = windows.find(std::string(label));
    // An unknown label gives null, which is how a missing main window is played.
    return it == windows.end() ? nullptr : it->second;
  }
  void exit(int) override {}
  std::map<std::string, std::shared_ptr<FakeWindow>> windows;
};

// Keeps its own pointers to both windows, so a test can still inspect main after erasing it from
// the app's map.
struct Fixture {
  FakeApp app;
  std::shared_ptr<FakeWindow> main = std::make_shared<FakeWindow>("main");
  std::shared_ptr<FakeWindow> view = std::make_shared<FakeWindow>("view-1");
  Fixture() {
    app.windows["main"] = main;
    app.windows["view-1"] = view;
  }
};

TEST(MenuEvent, CustomItemsActOnTheMainWindowOnly) {
  Fixture f;
  on_menu_event(f.app, "toggle-mission-control");
  on_menu_event(f.app, "reload");
  on_menu_event(f.app, "minimize");
  // Scripts are compared in the order of the events; minimize adds none and only raises the
  // counter.
  EXPECT_EQ(f.main->scripts,
            (std::vector<std::string>{
                R"(window.dispatchEvent(new CustomEvent("pelkrow:shell-command", { detail: "toggle-mission-control" }));)",
                "window.location.reload()"}));
  EXPECT_EQ(f.main->minimized, 1);
  // The second window is there to show that the commands do not reach it.
  EXPECT_TRUE(f.view->scripts.empty());
  EXPECT_EQ(f.view->minimized, 0);
}

TEST(MenuEvent, OtherIdsAndAMissingMainWindowDoNothingSilently) {
  Fixture f;
  testing::internal::CaptureStderr();
  // Ids without an action are sent while the main window still exists, and the known ids only
  // after it is gone, so the two reasons for doing nothing are tested apart.
  on_menu_event(f.app, "about");
  on_menu_event(f.app, "");
  f.app.windows.erase("main");
  for (const char* id : {"toggle-mission-control", "reload", "minimize"}) on_menu_event(f.app, id);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(f.main->scripts.empty());
  EXPECT_TRUE(f.view->scripts.empty());
  EXPECT_EQ(f.main->minimized + f.view->minimized, 0);
}

TEST(MenuEvent, ARefusedEvaluationIsLogged) {
  Fixture f;
  f.main->eval_error = "the window is closed";
  testing::internal::CaptureStderr();
  on_menu_event(f.app, "reload");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[pelkrow-desktop] menu command failed: the window is closed\n");
}

TEST(AppMenu, HasTheFourSubmenusAndTheCustomItems) {
  auto menu = build_app_menu();
  ASSERT_EQ(menu.size(), 4u);
  EXPECT_EQ(menu[0].title, "Pelkrow");
  EXPECT_EQ(menu[1].title, "Edit");
  EXPECT_EQ(menu[2].title, "View");
  EXPECT_EQ(menu[3].title, "Window");
  // Custom items are keyed by id and standard ones by kind, so the test does not depend on the
  // order of items within a submenu.
  std::map<std::string, std::pair<std::string, std::string>> custom;
  std::map<StandardItem, std::string> texts;
  for (const auto& sub : menu)
    for (const auto& item : sub.items) {
      if (item.standard) texts[*item.standard] = item.text;
      else custom[item.id] = {item.text, item.accelerator};
    }
  using P = std::pair<std::string, std::string>;
  EXPECT_EQ(custom["toggle-mission-control"], P("Agents", "CmdOrCtrl+M"));
  EXPECT_EQ(custom["reload"], P("Reload", "CmdOrCtrl+R"));
  EXPECT_EQ(custom["minimize"], P("Minimize", "Alt+CmdOrCtrl+M"));
  // Looking up a missing id would insert an empty entry, but its comparison would fail first. With
  // the three ids matched, this count rules out further custom ids.
  EXPECT_EQ(custom.size(), 3u);
  EXPECT_EQ(texts[StandardItem::About], "About Pelkrow");
  EXPECT_EQ(texts[StandardItem::Quit], "Quit Pelkrow");
  EXPECT_EQ(texts[StandardItem::Maximize], "Zoom");
}

}  // namespace
}  // namespace pelkrow
