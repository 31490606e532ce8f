// The whole road of one update with the real service: a manifest and a
// package over HTTPS from a throwaway authority, real minisign signatures,
// the install into a folder, and the update task's log lines.
#include "shell/updater/update_task.hpp"

#include "shell/server/tests/stderr_capture.hpp"
#include "shell/runtime/runtime.hpp"
#include "shell/updater/minisign.hpp"
#include "shell/updater/tests/update_test_support.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>

namespace pelkrow {
namespace {

namespace fs = std::filesystem;
using test::MinisignPair;
using test::TarEntry;
using test::TempDir;

// Thrown by the replaced clock to leave the task's endless round. It passes through updater_task
// and comes out of the future, where run_update catches it.
struct Stop {};

// Escapes line breaks, quotes and backslashes, which the several-line signatures and the forged
// address need. Other control characters pass unchanged, so callers must not use them.
std::string json_text(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\n') out += "\\n";
    else if (c == '"' || c == '\\') out += std::string("\\") + c;
    else out += c;
  }
  return out + "\"";
}

// Keeps two folders apart: root is what the server hands out, work holds the installed app and the
// home. A test publishes first, then starts the server, then calls run_update, which builds a new
// service and state each time. The app folder carries over between runs unless the test resets it.
class SignedUpdate : public ::testing::Test {
 protected:
  // Tests also call this by hand to put the old program back over an installed one. It does not
  // remove the previous folder, so they do that themselves.
  void SetUp() override {
    app = work.path() / "app" / "pelkrow-desktop";
    test::write_file(app / "pelkrow-desktop", "old program");
    fs::permissions(app / "pelkrow-desktop", fs::perms::owner_all);
    test::write_file(app / std::string(kAppFolderMarker), "");
  }

  // Writes <name>/package.tar.gz and <name>/manifest.json under the served root.
  // `sign` makes the signature text from the package's path.
  void publish(const std::string& name, const std::string& package,
               const std::function<std::string(const fs::path&)>& sign, std::string version = "0.2.0",
               std::string url = "", std::string platform = "test-platform") {
    const fs::path folder = root.path() / name;
    // The package must be on disk before sign runs, because sign reads it from there and may even
    // change it afterwards, as the flipped case does.
    test::write_file(folder / "package.tar.gz", package);
    const std::string signature = sign(folder / "package.tar.gz");
    // The port is not known until the server starts, so a marker holds its place until run_update
    // fills it in.
    if (url.empty()) url = "https://127.0.0.1:@PORT@/" + name + "/package.tar.gz";
    test::write_file(folder / "manifest.json",
                     R"({"version":")" + version + R"(","notes":"n","platforms":{")" + platform +
                         R"(":{"url":)" + json_text(url) + R"(,"signature":)" + json_text(signature) + "}}}");
  }

  // Runs the task over the endpoint <name>/manifest.json until its first
  // six-hour pause or its end; gives the log.
  std::string run_update(const std::string& name, const test::HttpsServer& server,
                         const std::vector<std::string>& tried_first = {}) {
    // The package address names the server's port, known only now.
    if (fs::exists(root.path() / name / "manifest.json")) {
      // Only the first marker is replaced, which is enough since a manifest made by publish names
      // one package address. A manifest without a marker is written back unchanged, so a second
      // run does no harm.
      auto manifest = test::read_text(root.path() / name / "manifest.json");
      if (auto at = manifest.find("@PORT@"); at != std::string::npos)
        manifest.replace(at, 6, std::to_string(server.port()));
      test::write_file(root.path() / name / "manifest.json", manifest);
    }

    SignedUpdateConfig config;
    // Makes our key the only one this build accepts; a package signed with the other pair must
    // fail.
    config.public_key = ours().public_text;
    config.current_version = "0.1.1";
    config.platform = "test-platform";
    config.app_folder = app;
    // Records the request to end the app, so the test process goes on and can check it.
    config.end_app = [this] { ended = true; };
    // This is the 65536 bytes that the error for the huge manifest names.
    config.manifest_limits.max_bytes = 64 * 1024;
    // The server's certificate comes from a throwaway authority, so the client has to be told to
    // trust that authority for the connection to succeed.
    config.trust.ca_file = test::HttpsServer::ca_file();

    auto state = std::make_shared<UpdateState>();
    // These addresses go in front, so the published manifest is asked only after they have failed.
    for (const auto& first : tried_first) state->endpoint_urls.emplace_back(server.url(first));
    state->endpoint_urls.emplace_back(server.url(name + "/manifest.json"));
    state->home = work.path() / "home";  // no Supervisor: a quiet moment
    state->supervisor = std::make_shared<Supervisor>(state->home, std::nullopt);
    state->service = make_signed_update_service(config);
    state->executor = runtime.executor();
    state->blocking = &runtime.blocking_pool();

    // A pause of 30 seconds returns at once and a pause of another length throws, so the task
    // makes one round without real waiting.
    UpdateSleep clock = [](std::chrono::seconds d) -> boost::asio::awaitable<void> {
      if (d.count() != 30) throw Stop{};
      co_return;
    };
    testing_support::StderrCapture log;
    auto done = boost::asio::co_spawn(runtime.executor(), updater_task(state, clock), boost::asio::use_future);
    // The task may also return normally, as after an install that ends the app. An exception other
    // than Stop is not caught and fails the test. Waiting here before the capture ends makes sure
    // that the task's last line is in it.
    try {
      done.get();
    } catch (const Stop&) {
    }
    return log.finish();
  }

  // The program's text differs from the "old program" written by SetUp, so reading one file tells
  // which version is in place.
  static std::string good_package() {
    return test::make_tar({{TarEntry::Kind::File, "./.pelkrow-app-folder", "", 0644},
                           {TarEntry::Kind::File, "./pelkrow-desktop", "new program", 0755},
                           {TarEntry::Kind::File, "./engine/pelkrow.mjs", "engine", 0644}});
  }
  // The text passed along becomes the signature's trusted comment. It names app, version and
  // platform and has to match the manifest, so a package for a different version needs a comment
  // of its own.
  static std::string sign_with(const MinisignPair& pair, const fs::path& file, bool legacy = false) {
    return test::minisign_sign(pair, file, "pelkrow-desktop 0.2.0 test-platform", legacy);
  }

  static const MinisignPair& ours() { return test::test_keys().ours; }
  static const MinisignPair& theirs() { return test::test_keys().theirs; }
  TempDir root, work;
  fs::path app;
  bool ended = false;
  Runtime runtime{2, 2};
};

TEST_F(SignedUpdate, EachFaultIsOneLineAndLeavesTheAppFolderAsItWas) {
  // The message for a foreign key prints both key ids, so they are worked out from the public keys
  // and not written down here.
  const std::string key_id = key_id_text(std::get<MinisignKey>(read_minisign_key(ours().public_text)).key_id);
  const std::string other_id = key_id_text(std::get<MinisignKey>(read_minisign_key(theirs().public_text)).key_id);
  auto ours_sign = [](const fs::path& f) { return sign_with(ours(), f); };

  struct Case {
    std::string name;
    std::string line;  // the line the task logs
  };
  std::vector<Case> cases;
  auto add = [&](std::string name, std::string line) { cases.push_back({std::move(name), std::move(line)}); };

  // The signature is made first and the package changed afterwards. Flipping one bit of the middle
  // byte keeps the length, so only the signature check can notice.
  publish("flipped", good_package(), [&](const fs::path& f) {
    auto signature = sign_with(ours(), f);
    auto bytes = test::read_text(f);
    bytes[bytes.size() / 2] ^= 0x20;
    test::write_file(f, bytes);
    return signature;
  });
  add("flipped", "updates: download failed: the package's signature does not verify: the signature does not "
                 "match the package");
  publish("other-key", good_package(), [](const fs::path& f) { return sign_with(theirs(), f); });
  add("other-key", "updates: download failed: the package's signature does not verify: the package is signed "
                   "with key " + other_id + ", not with this build's key " + key_id);
  // Swaps five characters for five others in the trusted comment. The package and its own
  // signature still agree, so this case reaches the separate signature that covers the comment.
  publish("comment", good_package(), [&](const fs::path& f) {
    auto s = sign_with(ours(), f);
    return s.replace(s.find("0.2.0 test-platform"), 5, "9.9.9");
  });
  add("comment", "updates: download failed: the package's signature does not verify: the signature's trusted "
                 "comment does not match");
  publish("truncated", good_package(), [&](const fs::path& f) { return sign_with(ours(), f).substr(0, 150); });
  add("truncated", "updates: download failed: the package's signature does not verify: the signature is not a "
                   "minisign signature");
  // An older package offered as a new one: our key signed it properly, but the comment says 0.1.0
  // while the manifest promises 0.2.0. Only the comparison of the two texts refuses it.
  publish("rollback", good_package(), [](const fs::path& f) {
    return test::minisign_sign(ours(), f, "pelkrow-desktop 0.1.0 test-platform");
  });
  add("rollback", "updates: download failed: the package is signed as \"pelkrow-desktop 0.1.0 test-platform\", "
                  "not as \"pelkrow-desktop 0.2.0 test-platform\"");
  // The signature is valid, so the download passes and the fault appears one stage later, as
  // "install failed".
  publish("signed-garbage", "not an archive, but signed", ours_sign);
  add("signed-garbage", "updates: install failed: the package is not an archive: ");
  publish("http-package", good_package(), ours_sign, "0.2.0", "http://127.0.0.1/p.tar.gz");
  add("http-package", "updates: check failed: the package address http://127.0.0.1/p.tar.gz is not https");
  publish("no-platform", good_package(), ours_sign, "0.2.0", "", "other-platform");
  add("no-platform", "updates: check failed: the update 0.2.0 has no package for test-platform");
  // The offered version equals the running 0.1.1, so this is no failure: an update has to be
  // strictly newer.
  publish("older", good_package(), ours_sign, "0.1.1");
  add("older", "updates: up to date");
  test::write_file(root.path() / "not-json" / "manifest.json", "<html>oops</html>");
  add("not-json", "updates: check failed: the update manifest at https://127.0.0.1:@PORT@/not-json/manifest.json "
                  "does not read: ");
  // Spaces followed by {} are valid JSON, so nothing but the size can be refused first: 102402
  // bytes against a limit of 65536.
  test::write_file(root.path() / "huge" / "manifest.json", std::string(100 * 1024, ' ') + "{}");
  add("huge", "updates: check failed: https://127.0.0.1:@PORT@/huge/manifest.json: the answer is larger than "
              "65536 bytes");

  test::HttpsServer server(root.path());
  // Taken by reference because the expected line may need the server's port filled in before it is
  // compared.
  for (auto& c : cases) {
    if (auto at = c.line.find("@PORT@"); at != std::string::npos)
      c.line.replace(at, 6, std::to_string(server.port()));
    const std::string log = run_update(c.name, server);
    // The line is searched for, since a case that gets past the check logs other lines before it,
    // and some lines end in a reason not spelled out above.
    EXPECT_NE(log.find("[pelkrow-desktop] " + c.line), std::string::npos) << c.name << ":\n" << log;
    EXPECT_EQ(log.find("is installed"), std::string::npos) << c.name;
    // The app folder is not reset between the cases, so damage done by one of them would show in
    // the later ones as well.
    EXPECT_EQ(test::read_text(app / "pelkrow-desktop"), "old program") << c.name;
    EXPECT_FALSE(fs::exists(previous_folder_of(app))) << c.name;
    EXPECT_FALSE(ended) << c.name;
  }
}

// A manifest's texts reach the log only as one line each: a package address
// holding a line break cannot write a line of its own.
TEST_F(SignedUpdate, AManifestCannotForgeALogLine) {
  const std::string forged = "[pelkrow-desktop] updates: Pelkrow 9.9.9 is installed and starts next time the app opens";
  // json_text writes the line break as an escape, so the manifest stays valid JSON and the reader
  // gets a real line break in the address.
  publish("forged", good_package(), [](const fs::path& f) { return sign_with(ours(), f); }, "0.2.0",
          "http://127.0.0.1/p.tar.gz\n" + forged);
  test::HttpsServer server(root.path());
  // The whole log is compared: the break appears as a backslash and an n, and the forged text
  // stays in the middle of the one error line.
  EXPECT_EQ(run_update("forged", server),
            "[pelkrow-desktop] updates: check failed: the package address http://127.0.0.1/p.tar.gz\\n" + forged +
                " is not https\n");
}

// The endpoints are tried in order until one answers; the last failure is
// what the log says when none does.
TEST_F(SignedUpdate, AnEndpointThatFailsGivesWayToTheNext) {
  publish("second", good_package(), [](const fs::path& f) { return sign_with(ours(), f); });
  test::HttpsServer server(root.path());
  // Nothing is published under gone, so the first endpoint answers 404 and the second has to
  // deliver the update.
  const std::string log = run_update("second", server, {"gone/manifest.json"});
  EXPECT_NE(log.find("[pelkrow-desktop] updates: Pelkrow 0.2.0 is installed"), std::string::npos) << log;
  EXPECT_EQ(test::read_text(app / "pelkrow-desktop"), "new program");

  // The first half installed the new program, so the old one is put back and the kept copy removed
  // before the next run.
  SetUp();
  fs::remove_all(previous_folder_of(app));
  // Both endpoints fail here, but the log names only also-gone, the last one tried.
  EXPECT_EQ(run_update("also-gone", server, {"gone/manifest.json"}),
            "[pelkrow-desktop] updates: check failed: " + server.url("also-gone/manifest.json") +
                ": the server answered 404\n");
}

TEST_F(SignedUpdate, AGoodPackageInEitherSignatureFormInstallsAndEndsTheApp) {
  publish("prehashed", good_package(), [](const fs::path& f) { return sign_with(ours(), f); });
  // The extra argument asks for the older minisign form, which signs the file itself and not a
  // hash of it.
  publish("legacy", good_package(), [](const fs::path& f) { return sign_with(ours(), f, true); });
  test::HttpsServer server(root.path());
  for (const std::string name : {"prehashed", "legacy"}) {
    SetUp();  // a fresh old version
    // Without this the copy kept by the first round could satisfy the check for the old program in
    // the second.
    fs::remove_all(previous_folder_of(app));
    // Reset so that a true value at the end can only come from this round.
    ended = false;
    const std::string log = run_update(name, server);
    EXPECT_EQ(log,
              "[pelkrow-desktop] updates: 0.2.0 is available (this is 0.1.1); downloading\n"
              "[pelkrow-desktop] updates: installing 0.2.0 now (no task running)\n"
              "[pelkrow-desktop] updates: Pelkrow 0.2.0 is installed and starts next time the app opens\n")
        << name;
    EXPECT_EQ(test::read_text(app / "pelkrow-desktop"), "new program") << name;
    EXPECT_EQ(test::read_text(app / "engine" / "pelkrow.mjs"), "engine") << name;
    // The replaced version is kept beside the new one, with its old contents.
    EXPECT_EQ(test::read_text(previous_folder_of(app) / "pelkrow-desktop"), "old program") << name;
    EXPECT_TRUE(ended) << name;
  }
}

}  // namespace
}  // namespace pelkrow
