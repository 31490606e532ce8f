/*
 * Installs small hand-made archives over an old app folder in a temporary directory and checks the
 * outcome on disk. The fixture builds the old app and stores a text picture of it in `before`;
 * tests compare that picture after a refusal, and list the parent folder to catch leftovers.
 * Successful installs must leave the new tree in place and the old one beside it as the previous
 * version. Failures are brought about by bad archives, failing writes, changes made between
 * unpacking and the swap, size bounds and missing rights. Tests that alter process-wide limits,
 * mounts or the user run the install through a helper.
 */
#include "shell/updater/package_install.hpp"

#include "shell/updater/tests/update_test_support.hpp"
#include "shell/updater/tests/without_write_rights.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelkrow {
namespace {

namespace fs = std::filesystem;
using test::TarEntry;
using test::TempDir;
using Kind = TarEntry::Kind;

// Every path under `root` with its kind and content, to compare whole trees.
std::string tree(const fs::path& root) {
  std::vector<std::string> lines;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const auto rel = e.path().lexically_relative(root).string();
    // The link test must come first: is_directory follows a link, so a link to a folder would
    // otherwise be listed as a folder and its target lost.
    if (e.is_symlink()) lines.push_back(rel + " -> " + fs::read_symlink(e.path()).string());
    else if (e.is_directory()) lines.push_back(rel + "/");
    else lines.push_back(rel + " = " + test::read_text(e.path()));
  }
  // Directory iteration has no fixed order, so two equal trees could give different texts without
  // the sort. Permissions are not part of the text; tests that care about them check them
  // separately.
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return text;
}

std::vector<std::string> siblings(const fs::path& folder) {
  std::vector<std::string> names;
  // Names that begin with a dot are listed too, so a staging folder left behind shows up here.
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string lines(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& name : names) text += name + "\n";
  return text;
}

class PackageInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    app = dir.path() / "lib" / "pelkrow-desktop";
    make_old_app();
    // Taken once the old app is complete. A test that changes the app on purpose has to take it
    // again before it checks that a later failure changed nothing.
    before = tree(app);
  }
  void make_old_app() {
    test::write_file(app / "pelkrow-desktop", "old program");
    fs::permissions(app / "pelkrow-desktop", fs::perms::owner_all);
    test::write_file(app / "engine" / "pelkrow.mjs", "old engine");
    test::write_file(app / std::string(kAppFolderMarker), "");
  }
  // Order matters in this list: the hard link comes after the file it names, because a link to an
  // entry not yet unpacked is refused. "../pelkrow-desktop" climbs out of engine but ends inside
  // the app folder, so it is an allowed link. The bounds test relies on there being 8 entries.
  std::vector<TarEntry> good(std::string program = "new program") {
    return {{Kind::Dir, "./", "", 0755},
            {Kind::File, "./.pelkrow-app-folder", "", 0644},
            {Kind::File, "./pelkrow-desktop", program, 0755},
            {Kind::Dir, "./engine", "", 0755},
            {Kind::File, "./engine/pelkrow.mjs", "new engine", 0644},
            {Kind::Symlink, "./engine/current.mjs", "pelkrow.mjs"},
            {Kind::Symlink, "./engine/up.mjs", "../pelkrow-desktop"},
            {Kind::Hardlink, "./engine/again.mjs", "./engine/pelkrow.mjs"}};
  }
  TempDir dir;
  fs::path app;
  std::string before;
};

TEST_F(PackageInstall, SwapsInTheNewFolderAndKeepsTheOldOneAsPrevious) {
  ASSERT_EQ(install_package(app, test::make_tar(good())), std::nullopt);
  EXPECT_EQ(tree(app),
            ".pelkrow-app-folder = \n"
            "engine/\n"
            "engine/again.mjs = new engine\n"
            "engine/current.mjs -> pelkrow.mjs\n"
            "engine/pelkrow.mjs = new engine\n"
            "engine/up.mjs -> ../pelkrow-desktop\n"
            "pelkrow-desktop = new program\n");
  EXPECT_TRUE(fs::status(app / "pelkrow-desktop").permissions() == fs::perms(0755));
  EXPECT_EQ(tree(previous_folder_of(app)), before);
  EXPECT_EQ(siblings(dir.path() / "lib"),
            (std::vector<std::string>{"pelkrow-desktop", "pelkrow-desktop.previous"}));

  // The next install replaces the previous version with the one it swaps out,
  // and clears what an install cut short left behind, but not the staging
  // folder of an install that runs now in another instance (it holds its lock).
  const fs::path lib = dir.path() / "lib";
  // Nobody holds a lock on this folder, which marks it as left over, while the next one is locked
  // below.
  test::write_file(lib / ".pelkrow-desktop.staging-0badc0ffee00" / "part", "half");
  test::write_file(lib / ".pelkrow-desktop.staging-0000running00" / "part", "unpacking");
  const int running = ::open((lib / ".pelkrow-desktop.staging-0000running00").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(running, 0);
  // A flock belongs to the open file description, so another open of the folder meets it even
  // within this process. `running` has to stay open until the checks are done, since closing it
  // drops the lock.
  ASSERT_EQ(::flock(running, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(install_package(app, test::make_tar(good("newer program"))), std::nullopt);
  EXPECT_EQ(test::read_text(app / "pelkrow-desktop"), "newer program");
  EXPECT_EQ(test::read_text(previous_folder_of(app) / "pelkrow-desktop"), "new program");
  EXPECT_EQ(siblings(lib), (std::vector<std::string>{".pelkrow-desktop.staging-0000running00", "pelkrow-desktop",
                                                     "pelkrow-desktop.previous"}));
  ::close(running);
}

TEST_F(PackageInstall, NothingInstalledIsWritableByOthers) {
  // The modes ask for more than is granted: write permission for group and others is removed and
  // the rest stays, so 0777 and 0775 become 0755, and 0666 becomes 0644.
  ASSERT_EQ(install_package(app, test::make_tar({{Kind::Dir, "./", "", 0777},
                                                 {Kind::File, "./.pelkrow-app-folder", "", 0666},
                                                 {Kind::File, "./pelkrow-desktop", "p", 0777},
                                                 {Kind::Dir, "./engine", "", 0775}})),
            std::nullopt);
  EXPECT_EQ(fs::status(app).permissions(), fs::perms(0755));
  EXPECT_EQ(fs::status(app / ".pelkrow-app-folder").permissions(), fs::perms(0644));
  EXPECT_EQ(fs::status(app / "pelkrow-desktop").permissions(), fs::perms(0755));
  EXPECT_EQ(fs::status(app / "engine").permissions(), fs::perms(0755));
}

TEST_F(PackageInstall, RefusesUnsafeOrBrokenPackagesAndChangesNothing) {
  struct Case {
    std::string what;
    std::string archive;
    std::string error_part;
  };
  // The extra entry goes last, after a complete good package, so the refusal is due to that entry
  // alone.
  auto with = [&](TarEntry extra) {
    auto entries = good();
    entries.push_back(std::move(extra));
    return test::make_tar(entries);
  };
  const std::string setuid_ok = with({Kind::File, "./tool", "t", 04755});
  const std::vector<Case> cases = {
      {"dot-dot entry", with({Kind::File, "./engine/../../escape", "x"}), "outside its folder: \"./engine/../../escape\""},
      {"leading dot-dot", with({Kind::File, "../escape", "x"}), "outside its folder"},
      {"absolute path", with({Kind::File, "/tmp/pelkrow-escape", "x"}), "outside its folder: \"/tmp/pelkrow-escape\""},
      {"symlink out by dot-dot", with({Kind::Symlink, "./engine/out", "../../x"}), "a link that leaves its folder"},
      {"absolute symlink", with({Kind::Symlink, "./etc", "/etc"}), "a link that leaves its folder: \"./etc\""},
      {"hard link out", with({Kind::Hardlink, "./passwd", "../../etc/passwd"}), "a link that leaves its folder"},
      {"dot-dot after a link to the folder", with({Kind::Symlink, "./up", "engine/../.."}),
       "a link that leaves its folder: \"./up\""},
      {"dot-dot through an earlier link", [&] {
         // Read as plain text, "top/.." cancels out and stays in engine. On disk `top` leads to
         // the app folder and the ".." after it to the parent, so links must be followed to see
         // the escape. `top` itself is allowed, and the error names `out`.
         auto entries = good();
         entries.push_back({Kind::Symlink, "./engine/top", ".."});
         entries.push_back({Kind::Symlink, "./engine/out", "top/.."});
         return test::make_tar(entries);
       }(),
       "a link that leaves its folder: \"./engine/out\""},
      {"no marker", test::make_tar({{Kind::File, "./pelkrow-desktop", "p", 0755}}),
       "the package holds no .pelkrow-app-folder marker"},
      {"hard link to a link", with({Kind::Hardlink, "./up", "./engine/up.mjs"}),
       "a hard link to something other than a file"},
      {"hard link to nothing yet", with({Kind::Hardlink, "./early", "./later"}),
       "a hard link to something other than a file"},
      {"write through a link", with({Kind::File, "./engine/current.mjs/x", "x"}), "does not unpack"},
      {"character device", with({Kind::CharDevice, "./null"}), "device or special file: \"./null\""},
      {"fifo", with({Kind::Fifo, "./pipe"}), "device or special file"},
      {"no program", test::make_tar({{Kind::File, "./.pelkrow-app-folder", ""}}), "holds no pelkrow-desktop program"},
      {"program not executable", test::make_tar({{Kind::File, "./pelkrow-desktop", "p", 0644}}),
       "holds no pelkrow-desktop program"},
      {"program is a folder", test::make_tar({{Kind::Dir, "./pelkrow-desktop/", "", 0755}}),
       "holds no pelkrow-desktop program"},
      {"not an archive", "this is not an archive at all", "not an archive"},
      {"empty", "", "not an archive"},
      {"truncated", test::make_tar(good()).substr(0, 60), "truncated gzip input"},
  };
  // The packaging script's check applies the same rules, in a temporary
  // folder of its own that it leaves clean.
  const fs::path scratch = dir.path() / "tmp";
  // Kept outside lib, so it does not disturb the listing of the app's siblings.
  fs::create_directory(scratch);
  const char* tmpdir = std::getenv("TMPDIR");
  // Copied because the setenv below may invalidate the pointer that getenv returned.
  const std::optional<std::string> saved = tmpdir ? std::optional<std::string>(tmpdir) : std::nullopt;
  ASSERT_EQ(::setenv("TMPDIR", scratch.c_str(), 1), 0);
  struct Restore {
    const std::optional<std::string>& saved;
    // A destructor also runs when an ASSERT leaves the test early. It refers to `saved`, which is
    // declared earlier and so outlives it. A variable that was not set is removed again rather
    // than set to an empty text.
    ~Restore() { saved ? ::setenv("TMPDIR", saved->c_str(), 1) : ::unsetenv("TMPDIR"); }
  } restore{saved};
  // Up to the folder it unpacks into, which the writer's messages name.
  auto unplaced = [&](std::optional<std::string> error) {
    // Cuts the text from the temporary path to its end, because the two calls unpack into
    // different folders. Without the path, find gives npos, min turns that into the size, and
    // erasing from there removes nothing.
    if (error) error->erase(std::min(error->find(dir.path().string()), error->size()));
    return error;
  };
  EXPECT_EQ(check_update_package(test::make_tar(good())), std::nullopt);
  for (const auto& c : cases) {
    auto error = install_package(app, c.archive);
    ASSERT_TRUE(error) << c.what;
    EXPECT_NE(error->find(c.error_part), std::string::npos) << c.what << ": " << *error;
    EXPECT_EQ(unplaced(check_update_package(c.archive)), unplaced(error)) << c.what;
    EXPECT_TRUE(fs::is_empty(scratch)) << c.what;
    EXPECT_EQ(tree(app), before) << c.what;
    // Also catches an entry that climbs one level out of a folder in lib; the two checks below
    // look for the absolute path and for a file one level higher.
    EXPECT_EQ(siblings(dir.path() / "lib"), std::vector<std::string>{"pelkrow-desktop"}) << c.what;
    EXPECT_FALSE(fs::exists("/tmp/pelkrow-escape")) << c.what;
    EXPECT_FALSE(fs::exists(dir.path() / "escape")) << c.what;
  }

  // Set-id bits are dropped, not refused.
  ASSERT_EQ(install_package(app, setuid_ok), std::nullopt);
  // The comparison covers the set-id bits as well, so 04755 must have lost its leading 4 to pass.
  EXPECT_EQ(fs::status(app / "tool").permissions(), fs::perms(0755));
}

// A write that fails part way through the program, as on a full disk: the
// install fails before the swap and says why; the old folder, its program
// included, stays as it was and nothing is left beside it. Both the real full
// disk (a small filesystem of the child's own, where mounting is allowed) and
// a file size limit (its signal ignored, so the write fails with EFBIG) go
// through the writer's real failure path.
TEST_F(PackageInstall, AWriteThatFailsWhileUnpackingInstallsNothing) {
  const fs::path lib = app.parent_path();
  // A program of 1 MiB exceeds both the 128 KiB filesystem and the 64 KiB file limit, so the write
  // fails part way in either case.
  const std::string archive = test::make_tar(good(std::string(1 << 20, 'p')));
  struct Case {
    std::string what;
    std::function<std::string()> limit;  // what stands in its way, or empty
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"a full disk",
       [&]() -> std::string {
         // The steps depend on their order. The child first gets a mount namespace of its own,
         // then makes its mounts private so that nothing spreads to the host, and then puts the
         // small filesystem over lib.
         if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
             ::mount("tmpfs", lib.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=128k,mode=0755") != 0)
           return std::string("no filesystem of its own: ") + std::strerror(errno);
         // The new mount hides the old app underneath it, so the app is made again inside and
         // compared with `before` to be sure it fitted.
         make_old_app();
         return tree(app) == before ? "" : "the old app did not fit";
       },
       "No space left on device"},
      {"a file size limit",
       []() -> std::string {
         const rlimit limit{64 * 1024, 64 * 1024};
         // By default SIGXFSZ would end the process at the first write past the limit; once
         // ignored, the write returns an error that the installer can report.
         if (::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
           return std::string("no limit: ") + std::strerror(errno);
         return "";
       },
       "File too large"},
  };
  int ran = 0;
  for (const auto& c : cases) {
    // Limits, signal handling and the mount last as long as the process, so a child keeps them
    // from later tests. The tree is read in the child too, because its mount cannot be seen from
    // outside.
    const std::string text = test::in_child_process([&] {
      if (auto cannot = c.limit(); !cannot.empty()) return "cannot: " + cannot;
      auto error = install_package(app, archive);
      return (error ? *error : std::string("installed")) + "\n" + tree(app) + lines(siblings(lib));
    });
    // Mounting often needs rights the test run lacks, so that case may be left out. A limit that
    // cannot be set is not excused: its text fails the comparison below.
    if (text.rfind("cannot: ", 0) == 0 && c.what == "a full disk") {
      std::cout << c.what << ": " << text << " (left out)\n";
      continue;
    }
    ++ran;
    // The expected text is the error, the unchanged old tree, and then the one name in lib, which
    // rules out both a staging folder and a previous version.
    EXPECT_EQ(text, "the package does not unpack at \"./pelkrow-desktop\": Write failed (" + c.reason + ")\n" +
                        before + "pelkrow-desktop\n")
        << c.what;
  }
  EXPECT_GE(ran, 1);
}

// What lands on disk is checked against the package before the swap. Each
// change below stands for a write that went wrong without saying so.
TEST_F(PackageInstall, ChecksTheUnpackedFolderAgainstThePackageBeforeTheSwap) {
  struct Case {
    std::string what;
    std::function<void(const fs::path&)> change;
    std::string reason;
  };
  // Several changes keep the size or the visible content, so that a weaker check would miss them:
  // "new Program" has 11 bytes just like "new program".
  const std::vector<Case> cases = {
      {"other bytes", [](const fs::path& s) { test::write_file(s / "pelkrow-desktop", "new Program"); },
       "the unpacked file \"./pelkrow-desktop\" differs from the package"},
      {"cut short", [](const fs::path& s) { fs::resize_file(s / "engine" / "pelkrow.mjs", 4); },
       "the unpacked file \"./engine/pelkrow.mjs\" has 4 bytes, not the package's 10"},
      {"a hole", [](const fs::path& s) {
         // Emptying and growing again gives 11 zero bytes, the right size with none of the
         // content.
         fs::resize_file(s / "pelkrow-desktop", 0);
         fs::resize_file(s / "pelkrow-desktop", 11);
       },
       "the unpacked file \"./pelkrow-desktop\" differs from the package"},
      {"a second name apart", [](const fs::path& s) {
         // The name is removed first because it is a hard link: writing through it would change
         // engine/pelkrow.mjs as well, and the test is about the two names drifting apart.
         fs::remove(s / "engine" / "again.mjs");
         test::write_file(s / "engine" / "again.mjs", "new engin3");
       },
       "the unpacked file \"./engine/again.mjs\" differs from the package"},
      {"a file more", [](const fs::path& s) { test::write_file(s / "engine" / "stray", ""); },
       "the unpacked folder holds \"engine/stray\", which the package does not"},
      {"a file missing", [](const fs::path& s) { fs::remove(s / std::string(kAppFolderMarker)); },
       "the package's \"./.pelkrow-app-folder\" is missing after unpacking"},
      {"a link elsewhere", [](const fs::path& s) {
         // The new target holds the same bytes as the old one, so reading through the link shows
         // no difference; the link text itself has to be compared.
         fs::remove(s / "engine" / "current.mjs");
         fs::create_symlink("again.mjs", s / "engine" / "current.mjs");
       },
       "the unpacked link \"./engine/current.mjs\" differs from the package"},
      {"a folder for a file", [](const fs::path& s) {
         fs::remove(s / "engine" / "pelkrow.mjs");
         fs::create_directory(s / "engine" / "pelkrow.mjs");
       },
       "the unpacked \"./engine/pelkrow.mjs\" is not the package's file"},
  };
  const std::string archive = test::make_tar(good());
  for (const auto& c : cases) {
    // The change receives the unpacked folder before it is compared with the package. The whole
    // message is matched here, not a part of it.
    EXPECT_EQ(install_package(app, archive, {}, {c.change}), c.reason) << c.what;
    EXPECT_EQ(tree(app), before) << c.what;
    EXPECT_EQ(siblings(app.parent_path()), std::vector<std::string>{"pelkrow-desktop"}) << c.what;
  }
}

TEST_F(PackageInstall, BoundsWhatAPackageMayUnpackTo) {
  // good() unpacks 8 entries holding its program and "new engine"; the
  // hard link adds no bytes. Exactly at each bound is allowed.
  const std::uint64_t bytes = std::string("new program").size() + std::string("new engine").size();
  // "new program" has 11 bytes and "new engine" 10, so the bound is 21. This install succeeds,
  // while 20 bytes or 7 entries are refused below.
  EXPECT_EQ(install_package(app, test::make_tar(good()), UnpackLimits{bytes, 8}), std::nullopt);
  auto over_bytes = install_package(app, test::make_tar(good()), UnpackLimits{bytes - 1, 8});
  ASSERT_TRUE(over_bytes);
  EXPECT_NE(over_bytes->find("more than " + std::to_string(bytes - 1) + " bytes"), std::string::npos) << *over_bytes;
  auto over_entries = install_package(app, test::make_tar(good()), UnpackLimits{bytes, 7});
  ASSERT_TRUE(over_entries);
  EXPECT_NE(over_entries->find("more than 7 entries"), std::string::npos) << *over_entries;
  // The install at the exact bounds replaced the old app, so the picture is taken again for the
  // comparison at the end.
  before = tree(app);

  // Each of these last two cases leaves ample room in the other bound: 5010 bytes against 4096
  // with 100 entries allowed, then 8 entries against 3 with 1 MiB allowed.
  auto error = install_package(app, test::make_tar(good(std::string(5000, 'p'))), UnpackLimits{4096, 100});
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("more than 4096 bytes"), std::string::npos) << *error;
  error = install_package(app, test::make_tar(good()), UnpackLimits{1 << 20, 3});
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("more than 3 entries"), std::string::npos) << *error;
  EXPECT_EQ(tree(app), before);
}

TEST_F(PackageInstall, ReplacesOnlyAnInstalledAppFolder) {
  fs::remove(app / std::string(kAppFolderMarker));
  // Taken after the marker is gone, since the refused install must leave the folder in exactly
  // this state.
  before = tree(app);
  auto error = install_package(app, test::make_tar(good()));
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, "the program does not run from an installed app folder (" + fs::canonical(app).string() +
                        " holds no .pelkrow-app-folder)");
  EXPECT_EQ(tree(app), before);
}

// The older copy makes way only once the swap is done: a swap that fails
// keeps it. Here the swap is refused by the sticky bit of a shared folder, to
// a user who may write the app folder but does not own it.
TEST_F(PackageInstall, AFailedSwapKeepsTheOlderCopy) {
  if (::geteuid() != 0) GTEST_SKIP() << "sets up folders of two users: runs as root";
  const std::string archive = test::make_tar(good());
  const fs::path lib = dir.path() / "lib";
  const fs::path previous = previous_folder_of(app);
  test::write_file(previous / "pelkrow-desktop", "older program");
  // The older copy belongs to the unprivileged user, so the sticky bit does not stop that user
  // from removing it. If the install cleared it before the swap, the last checks would notice.
  for (const auto& path : {previous, previous / "pelkrow-desktop"}) ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  fs::permissions(dir.path(), fs::perms(0755));
  // Anyone may create entries here, so staging can work, but the sticky bit lets a plain user
  // rename just what they own. The app folder still belongs to root, so moving it fails.
  fs::permissions(lib, fs::perms(01777));
  // Makes the app folder writable for the other user, so the install gets past the writability
  // check and fails at the swap itself.
  fs::permissions(app, fs::perms(0777));
  const std::string text = test::as_nobody([&] {
    auto error = install_package(app, archive);
    return error ? *error : std::string("installed");
  });
  fs::permissions(lib, fs::perms(0755));
  EXPECT_NE(text.find("cannot swap in the new version: "), std::string::npos) << text;
  EXPECT_EQ(tree(app), before);
  EXPECT_EQ(test::read_text(previous / "pelkrow-desktop"), "older program");
  EXPECT_EQ(siblings(lib), (std::vector<std::string>{"pelkrow-desktop", "pelkrow-desktop.previous"}));
}

// An app folder installed by the system belongs to root: another user's app
// cannot replace it. Run as a user without rights (the suite runs as root on CI).
TEST_F(PackageInstall, AFolderThatIsNotWritableFailsCleanly) {
  const std::string archive = test::make_tar(good());
  fs::permissions(dir.path(), fs::perms(0755));  // others may look, not write
  const std::string text = test::without_write_rights(app.parent_path(), [&] {
    auto error = install_package(app, archive);
    return error ? *error : std::string("installed");
  });
  // The message has to name the folder by its resolved path, which shows that the refusal came
  // from the check of rights and not from a later step.
  EXPECT_NE(text.find("the app folder " + fs::canonical(app).string() + " is not writable"), std::string::npos)
      << text;
  EXPECT_EQ(tree(app), before);
  EXPECT_EQ(siblings(dir.path() / "lib"), std::vector<std::string>{"pelkrow-desktop"});
}

}  // namespace
}  // namespace pelkrow
