/*
 * Starts real child processes through open_external and checks what they receive: the argument,
 * open descriptors, environment and process settings. The fixture puts a stub named xdg-open alone
 * on PATH, and some tests replace its content to record something else. Since open_external does
 * not wait for the child, tests poll for a file that appears only when the record is complete.
 * Refused schemes and a missing program are checked through the log line on stderr.
 */
#include "shell/window/open_external.hpp"

#include "shell/common/own_environment.hpp"
#include "shell/common/tests/launch_world.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pelkrow {
namespace {

namespace fs = std::filesystem;

// Puts a stub xdg-open, which records its arguments, alone on PATH.
class StubBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time apart; remove_all clears what
    // an earlier process with the same id left.
    dir_ = fs::temp_directory_path() / ("pelkrow-open-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "bin");
    record_ = dir_ / "args";
    // The stub writes to "args.part" and renames it, so an existing record is a complete one.
    // Streaming a path adds quotes, which keeps it one shell word. mv needs its full path because
    // PATH holds only the stub's directory.
    std::ofstream(dir_ / "bin" / "xdg-open")
        << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << record_ << ".part\n"
        << "/bin/mv " << record_ << ".part " << record_ << "\n";
    fs::permissions(dir_ / "bin" / "xdg-open", fs::perms::owner_all);
    // Copied into a string, since the pointer from getenv may not survive the setenv below.
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir_ / "bin").c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    fs::remove_all(dir_);
  }
  std::string wait_for_record() {
    // Gives up after 200 waits of 25 ms, five seconds; the text is then empty and the caller's
    // comparison fails.
    for (int i = 0; i < 200 && !fs::exists(record_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::ifstream in(record_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path dir_, record_;
  std::string old_path_;
};

TEST_F(StubBrowser, HttpAndHttpsGoToTheBrowserAsOneArgument) {
  // Holds characters a shell would act on: "&", ";" and "$(...)". The stub prints one line per
  // argument, so a single line equal to the URL shows that nothing was split or expanded.
  const std::string url = "https://example.com/a%20b?x=1&y=$(touch /tmp/x);#frag";
  testing::internal::CaptureStderr();
  open_external(url);
  EXPECT_EQ(wait_for_record(), url + "\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(StubBrowser, TheBrowserInheritsNoDescriptorOfTheShell) {
  // A file and a socket the shell holds without close-on-exec, as a library might.
  // Numbered high, apart from whatever the listing program opens itself.
  auto held_high = [](int fd) {
    // F_DUPFD picks the lowest free descriptor from 100 up and leaves close-on-exec off on the
    // copy, so only the code under test can keep it from the child.
    const int high = ::fcntl(fd, F_DUPFD, 100);
    ::close(fd);
    return high;
  };
  const int file = held_high(::open("/dev/null", O_RDONLY));
  const int sock = held_high(::socket(AF_INET, SOCK_STREAM, 0));
  // Also stops the test when a call failed and returned -1.
  ASSERT_GE(file, 100);
  ASSERT_GE(sock, 100);
  // Rewriting the existing file keeps its mode, so the stub stays executable.
  std::ofstream(dir_ / "bin" / "xdg-open") << "#!/bin/sh\n/bin/ls -l /proc/self/fd > " << record_ << ".part\n"
                                           << "/bin/mv " << record_ << ".part " << record_ << "\n";
  open_external("https://example.com/");
  const std::string listing = wait_for_record();
  ::close(file);
  ::close(sock);
  // Standard error must be listed. This proves the listing has content; the absence checks below
  // would also pass on an empty text.
  EXPECT_NE(listing.find(" 2 -> "), std::string::npos) << listing;
  EXPECT_EQ(listing.find(" " + std::to_string(file) + " -> "), std::string::npos) << listing;
  EXPECT_EQ(listing.find(" " + std::to_string(sock) + " -> "), std::string::npos) << listing;
  EXPECT_EQ(listing.find("socket:"), std::string::npos) << listing;
}

TEST_F(StubBrowser, TheBrowserGetsTheUsersEnvironmentWithoutTheShellsOwnSettings) {
  setenv("PELKROW_TEST_USER_SET", "mine", 1);
  // The variable already has a value, so the call reports false and leaves it alone.
  EXPECT_FALSE(set_own_environment("PELKROW_TEST_USER_SET", "shell"));  // the user's value wins
  EXPECT_TRUE(set_own_environment("PELKROW_TEST_SHELL_SET", "shell"));
  EXPECT_STREQ(std::getenv("PELKROW_TEST_SHELL_SET"), "shell");
  std::ofstream(dir_ / "bin" / "xdg-open") << "#!/bin/sh\n/usr/bin/env > " << record_ << ".part\n"
                                           << "/bin/mv " << record_ << ".part " << record_ << "\n";
  open_external("https://example.com/");
  const std::string env = wait_for_record();
  EXPECT_NE(env.find("PELKROW_TEST_USER_SET=mine\n"), std::string::npos) << env;
  EXPECT_NE(env.find("PATH="), std::string::npos) << env;
  // Searches for the bare name, so the variable may not appear with another value either.
  EXPECT_EQ(env.find("PELKROW_TEST_SHELL_SET"), std::string::npos) << env;
  unsetenv("PELKROW_TEST_USER_SET");
}

// The browser, a real child reading its own /proc files, shows the world the
// shell was started with: descriptor limit, ignored and blocked signals, and
// the environment without the shell's own settings.
TEST_F(StubBrowser, TheBrowserGetsTheWorldTheShellWasStartedWith) {
  // Replaces the script from SetUp; without overwrite_existing the copy would throw because the
  // file exists.
  fs::copy_file(PELKROW_SAVE_WORLD, dir_ / "bin" / "xdg-open", fs::copy_options::overwrite_existing);
  testing_support::ShellWorld world;
  open_external("https://example.com/");
  // Up to 400 waits of 25 ms, ten seconds, for the marker file; the saved world is read after
  // that.
  for (int i = 0; i < 400 && !fs::exists(dir_ / "bin" / "run.done"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_EQ(testing_support::saved_world((dir_ / "bin").string(), "run"), world.launch);
}

TEST_F(StubBrowser, OtherSchemesAreBlockedAndStartNothing) {
  for (const char* url : {"mailto:someone@example.com", "file:///etc/passwd", "javascript:alert(1)"}) {
    testing::internal::CaptureStderr();
    open_external(url);
    // The expected log names only the part before the first colon, "mailto" for the first address.
    std::string scheme = std::string(url).substr(0, std::string(url).find(':'));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[pelkrow-desktop] blocked navigation to " + scheme + "\n");
  }
  // Nothing signals that no child was started, so a wrongly started stub gets 200 ms to leave its
  // record.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(record_));
}

TEST_F(StubBrowser, AMissingBrowserIsLogged) {
  // This directory is never created, so the lookup of xdg-open fails. The error comes back from
  // the start itself, and the log can be read without waiting.
  setenv("PATH", (dir_ / "empty").c_str(), 1);
  testing::internal::CaptureStderr();
  open_external("http://example.com/");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[pelkrow-desktop] could not open http://example.com/: No such file or directory\n");
}

}  // namespace
}  // namespace pelkrow
