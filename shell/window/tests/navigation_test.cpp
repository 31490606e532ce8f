/*
 * Tests which addresses a window may load itself, which open another window and which go to the
 * external browser. A fake app records window specs and a context callback records external
 * addresses, so no real window or browser is involved. Handlers only schedule work; a test calls
 * settle to run first the tasks and then the main-thread queue before it looks at the windows
 * built.
 */
#include "shell/window/windows.hpp"

#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace pelkrow {
namespace {

// Records the windows it is asked to build; main-thread work waits in a queue.
class FakeApp : public AppHandle {
 public:
  void post_main(std::function<void()> work) override { queued.push_back(std::move(work)); }
  std::shared_ptr<WindowHandle> window(std::string_view) override { return nullptr; }
  void exit(int) override {}
  std::optional<std::string> build_window(const WindowSpec& spec) override {
    // Recorded before the refusal, so `built` counts attempts and not only successes.
    built.push_back(spec);
    if (refuse) return std::string("no display");
    return std::nullopt;
  }
  void drain() {
    while (!queued.empty()) {
      // The work leaves the queue before it runs, because it may post more; the loop then runs
      // those additions too.
      auto work = std::move(queued.front());
      queued.pop_front();
      work();
    }
  }
  std::deque<std::function<void()>> queued;
  std::vector<WindowSpec> built;
  bool refuse = false;
};

// Member order matters: `ctx` is initialized from `app` and `tasks`, so both must be declared
// before it.
struct Fixture {
  boost::asio::io_context tasks;
  std::shared_ptr<FakeApp> app = std::make_shared<FakeApp>();
  std::vector<std::string> external;
  WindowContext ctx{app, tasks.get_executor(),
                    [this](const std::string& url) { external.push_back(url); }};
  // The specs it built hold the app through their handlers, as open windows
  // do: dropping them, as closing the windows would, ends that cycle.
  ~Fixture() {
    app->built.clear();
    app->queued.clear();
  }
  void settle() {
    // An io_context that ran out of work stays stopped, and a second settle would run nothing
    // without this restart.
    tasks.restart();
    tasks.run();
    // Last, since the tasks that just ran are what may have posted work to the main thread.
    app->drain();
  }
};

const std::string kOwn = "http://127.0.0.1:4100/__pelkrow/session?nonce=00ff";

TEST(Navigation, AllowsOwnOriginAndSendsTheRestOutside) {
  Fixture f;
  auto spec = build_webview_window(f.ctx, "main", kOwn);
  EXPECT_TRUE(spec.on_navigation("http://127.0.0.1:4100/#/agents"));
  // Differs from kOwn in the port alone, 4101 against 4100, which is enough to make it foreign.
  EXPECT_FALSE(spec.on_navigation("http://127.0.0.1:4101/"));
  EXPECT_FALSE(spec.on_navigation("https://example.com/docs"));
  EXPECT_FALSE(spec.on_navigation("mailto:a@b.c"));
  // The allowed address is absent and the three refused ones appear once each, in call order.
  EXPECT_EQ(f.external,
            (std::vector<std::string>{"http://127.0.0.1:4101/", "https://example.com/docs", "mailto:a@b.c"}));
}

TEST(Navigation, WindowSpecCarriesTitleColoursAndMarker) {
  Fixture f;
  auto spec = build_webview_window(f.ctx, "main", kOwn);
  EXPECT_EQ(spec.title, "Pelkrow");
  EXPECT_EQ(spec.url, kOwn);
  EXPECT_EQ(spec.background.red, 15);
  EXPECT_EQ(spec.background.green, 17);
  EXPECT_EQ(spec.background.blue, 21);
  EXPECT_EQ(spec.background.alpha, 255);
  EXPECT_EQ(spec.init_script,
            R"(window.__PELKROW_SHELL__ = Object.freeze({ kind: "desktop", version: "0.1.1" });)");
}

TEST(NewWindow, SameOriginOpensNumberedViewWindowsThroughATask) {
  Fixture f;
  auto main = build_webview_window(f.ctx, "main", kOwn);
  main.on_new_window("http://127.0.0.1:4100/#/task/1");
  // Nothing is built inside the handler itself.
  EXPECT_TRUE(f.app->built.empty());
  f.settle();
  main.on_new_window("http://127.0.0.1:4100/#/task/2");
  f.settle();
  // An assertion, not an expectation: the lines below index both entries and must not run with
  // fewer.
  ASSERT_EQ(f.app->built.size(), 2u);
  const auto& first = f.app->built[0];
  const auto& second = f.app->built[1];
  // Skips the five characters of "view-". The number is read rather than assumed, so the test
  // requires only that the second label is one higher: view-7 would have to be followed by view-8.
  auto n1 = std::stoull(first.label.substr(5));
  EXPECT_EQ(first.label.rfind("view-", 0), 0u);
  EXPECT_EQ(second.label, "view-" + std::to_string(n1 + 1));
  EXPECT_EQ(first.url, "http://127.0.0.1:4100/#/task/1");
  EXPECT_EQ(first.size.width, 900);
  EXPECT_EQ(first.size.height, 700);
  EXPECT_FALSE(first.min_size.has_value());
  EXPECT_TRUE(f.external.empty());

  // A view window's rules compare against its own URL.
  EXPECT_TRUE(first.on_navigation("http://127.0.0.1:4100/"));
  // The first view was opened on port 4100, so port 9 on the same host is refused.
  EXPECT_FALSE(first.on_navigation("http://127.0.0.1:9/"));
}

TEST(NewWindow, OtherOriginGoesOutsideAndBuildsNothing) {
  Fixture f;
  auto main = build_webview_window(f.ctx, "main", kOwn);
  main.on_new_window("https://example.com/");
  f.settle();
  EXPECT_TRUE(f.app->built.empty());
  // The address is handed out once, although no window was built for it.
  EXPECT_EQ(f.external, std::vector<std::string>{"https://example.com/"});
}

TEST(NewWindow, ABuildFailureIsLogged) {
  Fixture f;
  f.app->refuse = true;
  testing::internal::CaptureStderr();
  // Opens the view directly, without a handler. The refusal surfaces only when settle runs the
  // queued build, so the capture has to span both calls.
  open_view_window(f.ctx, "http://127.0.0.1:4100/");
  f.settle();
  auto err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "[pelkrow-desktop] could not open a window: no display\n");
}

}  // namespace
}  // namespace pelkrow
