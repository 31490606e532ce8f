/*
 * Tests the choice of a start source and its path helpers against small folder trees in a
 * temporary directory. Layout builds a checkout, an installed app and an empty folder, and the
 * tables pass explicit LaunchInputs, so the environment of the test machine plays no part. Other
 * tests cover the checkout markers, the start-up log line, the debug text, prefix stripping and
 * the list of ancestors.
 */
#include "shell/supervisor/launch_plan.hpp"
#include "shell/supervisor/supervisor.hpp"
#include "shell/supervisor/tests/test_support.hpp"

#include <gtest/gtest.h>

namespace pelkrow {
namespace {

namespace fs = std::filesystem;
using test::make_checkout;
using test::TempDir;
using test::write_file;

// One machine layout: a checkout, an installed app (executable + runtime + engine)
// and an unrelated folder.
struct Layout {
  // Must stay the first member: the paths below are initialised from it in declaration order.
  TempDir tmp;
  fs::path checkout = tmp.path() / "src";
  fs::path app = tmp.path() / "app";
  fs::path resources = tmp.path() / "app/resources";
  fs::path elsewhere = tmp.path() / "elsewhere";
  Layout() {
    make_checkout(checkout);
    // Empty files will do, since the rules ask only whether a regular file exists.
    write_file(app / "pelkrow-desktop", "");
    write_file(app / "pelkrow-node", "");
    write_file(resources / "engine/pelkrow.mjs", "");
    fs::create_directories(elsewhere);
  }
};

// Sources are compared as text because their structs have no operator==; a failure then also shows
// readable paths.
std::string describe(const std::optional<SupervisorSource>& s) { return s ? debug_text(*s) : "none"; }

TEST(SupervisorLaunchPlan, SourceRules) {
  Layout l;
  const BundledSource bundled{l.app / "pelkrow-node", l.resources / "engine/pelkrow.mjs"};
  struct Case {
    const char* name;
    LaunchInputs in;
    std::optional<SupervisorSource> want;
  };
  // Executable paths need not exist, as only their parent folders are examined. In the row without
  // a runtime, build/bin has no pelkrow-node, so the search climbs from there through build to the
  // checkout root.
  const Case cases[] = {
      {"REPO_ROOT checkout wins over the shipped engine",
       {l.checkout.string(), l.app / "pelkrow-desktop", l.resources, {}}, CheckoutSource{l.checkout}},
      {"REPO_ROOT without markers is ignored",
       {l.elsewhere.string(), l.app / "pelkrow-desktop", l.resources, {}}, bundled},
      {"shipped engine", {std::nullopt, l.app / "pelkrow-desktop", l.resources, {}}, bundled},
      {"engine without runtime beside the executable: checkout search still runs",
       {std::nullopt, l.checkout / "build/bin/pelkrow-desktop", l.resources, {}}, CheckoutSource{l.checkout}},
      {"no resource folder: no bundled source",
       {std::nullopt, l.app / "pelkrow-desktop", std::nullopt, {}}, std::nullopt},
      {"executable below a checkout", {std::nullopt, l.checkout / "build/default/app/x", std::nullopt, {}},
       CheckoutSource{l.checkout}},
      {"build-time source folder below a checkout",
       {std::nullopt, l.elsewhere / "x", std::nullopt, l.checkout / "shell"}, CheckoutSource{l.checkout}},
      {"executable's ancestors come before the source folder's",
       {std::nullopt, l.checkout / "bin/x", std::nullopt, l.elsewhere}, CheckoutSource{l.checkout}},
      {"nothing anywhere", {std::nullopt, std::nullopt, std::nullopt, l.elsewhere}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(choose_source(c.in)), describe(c.want)) << c.name;
  }
}

TEST(SupervisorLaunchPlan, CheckoutMarkersMustBeRegularFiles) {
  TempDir tmp;
  const fs::path dir_marker = tmp.path() / "a", one_marker = tmp.path() / "b", good = tmp.path() / "c";
  // Creates the script's name as a folder, so the path exists but is not a regular file.
  fs::create_directories(dir_marker / "apps/cli/bin/pelkrow.js");
  write_file(dir_marker / "pnpm-workspace.yaml", "");
  write_file(one_marker / "apps/cli/bin/pelkrow.js", "");
  make_checkout(good);
  EXPECT_EQ(find_checkout({dir_marker, one_marker}), std::nullopt);
  // The two bad candidates come first, to show that the search goes on past them.
  EXPECT_EQ(find_checkout({dir_marker, one_marker, good}), good);
  // A link to a file counts as the file.
  const fs::path linked = tmp.path() / "d";
  // The parent folders have to exist before the links can be made in them.
  fs::create_directories(linked / "apps/cli/bin");
  fs::create_symlink(good / "apps/cli/bin/pelkrow.js", linked / "apps/cli/bin/pelkrow.js");
  fs::create_symlink(good / "pnpm-workspace.yaml", linked / "pnpm-workspace.yaml");
  // The result is the folder that holds the links, not the one they point to.
  EXPECT_EQ(find_checkout({linked}), linked);
}

TEST(SupervisorLaunchPlan, LogsTheEngineOnlyWhenOneIsFound) {
  Layout l;
  testing::internal::CaptureStderr();
  auto none = supervisor_launch_plan(l.tmp.path() / "home", LaunchInputs{std::nullopt, std::nullopt, std::nullopt, {}});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(none->source());
  // The log path is derived from home alone and is known even without a source.
  EXPECT_EQ(none->log_file(), l.tmp.path() / "home/logs/desktop-supervisor.log");

  testing::internal::CaptureStderr();
  auto found = supervisor_launch_plan(l.tmp.path() / "home", LaunchInputs{l.checkout.string(), {}, {}, {}});
  // The whole captured text is compared, so a second log line would fail the test too.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[pelkrow-desktop] Supervisor engine: Checkout(\"" + l.checkout.string() + "\")\n");
  EXPECT_TRUE(found->source());
}

TEST(SupervisorLaunchPlan, DebugTextOfBundled) {
  // Backslashes are doubled twice, once by debug_text and once by the C++ literal: four here stand
  // for two in the output and one in the path.
  EXPECT_EQ(debug_text(BundledSource{"C:\\App\\pelkrow-node.exe", "/r/engine/pelkrow.mjs"}),
            "Bundled { node: \"C:\\\\App\\\\pelkrow-node.exe\", script: \"/r/engine/pelkrow.mjs\" }");
}

TEST(SupervisorLaunchPlan, DisplayPath) {
  // The bare UNC prefix is eight bytes long and just passes the size test, leaving only the two
  // leading backslashes. With the rest C there is no index 1 to hold a colon, so the path is kept.
  const std::pair<const char*, const char*> cases[] = {
      {R"(\\?\C:\Program Files\Pelkrow\resources)", R"(C:\Program Files\Pelkrow\resources)"},
      {R"(\\?\UNC\server\share\dir)", R"(\\server\share\dir)"},
      {R"(\\?\UNC\)", R"(\\)"},                     // the UNC prefix alone: an empty rest
      {R"(\\?\Volume{1234}\dir)", R"(\\?\Volume{1234}\dir)"},  // not a drive: kept
      {R"(\\?\C)", R"(\\?\C)"},                     // rest too short for a drive
      {"/usr/lib/pelkrow", "/usr/lib/pelkrow"},
      {"", ""},
  };
  for (const auto& [in, want] : cases) {
    // The native text is compared because path equality works by elements and would miss a doubled
    // slash.
    EXPECT_EQ(display_path(in).native(), want) << in;
  }
  // The byte 0xff cannot occur in UTF-8, so the prefix stays although a drive follows it.
  const std::string not_utf8 = std::string(R"(\\?\C:\)") + "\xff";
  EXPECT_EQ(display_path(not_utf8).native(), not_utf8);
}

TEST(SupervisorLaunchPlan, Ancestors) {
  using V = std::vector<fs::path>;
  EXPECT_EQ(ancestors("/a/b/c"), (V{"/a/b/c", "/a/b", "/a", "/"}));
  // The given form is kept as the first entry, and /a/b is not listed again without its slash.
  EXPECT_EQ(ancestors("/a/b/"), (V{"/a/b/", "/a", "/"}));
  EXPECT_EQ(ancestors("/"), (V{"/"}));
  EXPECT_EQ(ancestors(""), V{});
}

}  // namespace
}  // namespace pelkrow
