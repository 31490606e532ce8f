/*
 * Tests how supervisor.json and token are read, how Unicode white space is trimmed and how a live
 * process is told from a dead one. The main table writes each pair of files into a fresh folder
 * and compares what read_discovery returns. Smaller tests fix the parser's error texts, the
 * absence of caching and the treatment of cut-off UTF-8. Process checks use real processes: this
 * one as the live pid, and forked children as ended, zombie or unprivileged ones.
 */
#include "shell/supervisor/discovery.hpp"
#include "shell/supervisor/endpoint.hpp"
#include "shell/supervisor/tests/test_support.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace pelkrow {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::write_file;

// The test's own pid is sure to be alive while the test runs.
std::string me() { return std::to_string(::getpid()); }

// A process id that named a process a moment ago and names none now.
pid_t ended_pid() {
  const pid_t pid = ::fork();
  // _exit skips the exit handlers and stream flushing that the child inherited from the test
  // program.
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  // waitpid has reaped the child by now; without that it would still exist as a zombie.
  return pid;
}

TEST(SupervisorDiscovery, ReadsTheFiles) {
  struct Case {
    const char* name;
    std::optional<std::string> json;  // nullopt: no supervisor.json
    std::optional<std::string> token;  // nullopt: no token file
    // nullopt means that read_discovery must refuse the files.
    std::optional<SupervisorEndpoint> want;
  };
  const std::string live = me();
  const std::string dead = std::to_string(ended_pid());
  const Case cases[] = {
      {"object", R"({"url":"http://127.0.0.1:4242","pid":)" + live + R"(,"version":"1.2.3"})", "tok\n",
       SupervisorEndpoint{"http://127.0.0.1:4242", "tok"}},
      {"url kept as written", R"( {"version":"1","pid":)" + live + R"(,"url":"http://127.0.0.1:9/api/"} )" "\n",
       " \t t o k \r\n", SupervisorEndpoint{"http://127.0.0.1:9/api/", "t o k"}},
      {"array form", R"(["http://127.0.0.1:1",)" + live + R"(,"v"])", "x", SupervisorEndpoint{"http://127.0.0.1:1", "x"}},
      {"extra member ignored", R"({"url":"http://h:1","pid":)" + live + R"(,"version":"1","port":[1,{"a":1,"a":2}],"x":null})",
       "x", SupervisorEndpoint{"http://h:1", "x"}},
      {"token of white space only", R"({"url":"http://h:1","pid":)" + live + R"(,"version":"1"})", " \n\u3000\t",
       SupervisorEndpoint{"http://h:1", ""}},
      {"no supervisor.json", std::nullopt, "x", std::nullopt},
      {"no token", R"({"url":"http://h:1","pid":)" + live + R"(,"version":"1"})", std::nullopt, std::nullopt},
      {"token not UTF-8", R"({"url":"http://h:1","pid":)" + live + R"(,"version":"1"})", "\xff\xfe", std::nullopt},
      {"pid 0", R"({"url":"http://h:1","pid":0,"version":"1"})", "x", std::nullopt},
      {"negative pid", R"({"url":"http://h:1","pid":-)" + live + R"(,"version":"1"})", "x", std::nullopt},
      {"fractional pid", R"({"url":"http://h:1","pid":)" + live + R"(.5,"version":"1"})", "x", std::nullopt},
      {"pid written as a float", R"({"url":"http://h:1","pid":)" + live + R"(.0,"version":"1"})", "x", std::nullopt},
      {"pid 2^32", R"({"url":"http://h:1","pid":4294967296,"version":"1"})", "x", std::nullopt},
      {"pid as text", R"({"url":"http://h:1","pid":")" + live + R"(","version":"1"})", "x", std::nullopt},
      {"ended process", R"({"url":"http://h:1","pid":)" + dead + R"(,"version":"1"})", "x", std::nullopt},
      {"url not absolute", R"({"url":"127.0.0.1:4242/x y","pid":)" + live + R"(,"version":"1"})", "x", std::nullopt},
      {"url relative", R"({"url":"/api","pid":)" + live + R"(,"version":"1"})", "x", std::nullopt},
      {"missing version", R"({"url":"http://h:1","pid":)" + live + "}", "x", std::nullopt},
      {"version not text", R"({"url":"http://h:1","pid":)" + live + R"(,"version":1})", "x", std::nullopt},
      {"duplicate member", R"({"url":"http://h:1","pid":)" + live + R"(,"version":"1","url":"http://h:2"})", "x",
       std::nullopt},
      {"duplicate via escape", R"({"url":"http://h:1","pid":)" + live + R"(,"version":"1","ur\u006c":"http://h:2"})",
       "x", std::nullopt},
      {"array of two", R"(["http://h:1",)" + live + "]", "x", std::nullopt},
      {"array of four", R"(["http://h:1",)" + live + R"(,"1","x"])", "x", std::nullopt},
      {"array in wrong order", R"([)" + live + R"(,"http://h:1","1"])", "x", std::nullopt},
      {"trailing content", R"({"url":"http://h:1","pid":)" + live + R"(,"version":"1"} x)", "x", std::nullopt},
      {"two documents", R"({"url":"http://h:1","pid":)" + live + R"(,"version":"1"}{})", "x", std::nullopt},
      {"not JSON", "url=http://h:1", "x", std::nullopt},
      {"invalid UTF-8 in a string", "{\"url\":\"http://h:1\",\"pid\":" + live + ",\"version\":\"\xff\"}", "x", std::nullopt},
      {"empty file", "", "x", std::nullopt},
  };
  for (const auto& c : cases) {
    // Made anew for each row, so files from an earlier row cannot stand in for missing ones.
    TempDir home;
    if (c.json) write_file(home.path() / "supervisor.json", *c.json);
    if (c.token) write_file(home.path() / "token", *c.token);
    const auto got = read_discovery(home.path());
    // Stops the test on a mismatch, so that want is known to be set where it is read below.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.name;
    if (got) {
      EXPECT_EQ(got->url, c.want->url) << c.name;
      EXPECT_EQ(got->token, c.want->token) << c.name;
    }
  }
}

TEST(SupervisorDiscovery, ParseErrorsNameTheField) {
  EXPECT_EQ(std::get<std::string>(parse_discovery(R"({"pid":1,"version":"1"})")), "missing field `url`");
  // The repeated pid is reported although url and version are missing too, so duplicates are found
  // before the check for missing fields.
  EXPECT_EQ(std::get<std::string>(parse_discovery(R"({"pid":1,"pid":2})")), "duplicate field `pid`");
  // The parser takes the whole 64-bit range, here 2^64 - 1, and a url that is not absolute;
  // read_discovery is the one that refuses such a url.
  EXPECT_EQ(std::get<Discovery>(parse_discovery(R"(["u",18446744073709551615,"v"])")).pid, 18446744073709551615ULL);
}

TEST(SupervisorDiscovery, CallableSeesChangesWithoutCaching) {
  TempDir home;
  // Made before the files exist and used throughout, so each later change must show in the next
  // call.
  const auto discover = discover_in(home.path());
  EXPECT_FALSE(discover());
  write_file(home.path() / "supervisor.json", R"({"url":"http://127.0.0.1:1","pid":)" + me() + R"(,"version":"1"})");
  write_file(home.path() / "token", "a");
  ASSERT_TRUE(discover());
  EXPECT_EQ(discover()->token, "a");
  write_file(home.path() / "token", "b");
  EXPECT_EQ(discover()->token, "b");
}

TEST(SupervisorTrim, UnicodeWhiteSpaceAtBothEndsAndNeverPastTheEnd) {
  // Mixes white space of one, two and three bytes: tab, U+00A0 and U+3000.
  EXPECT_EQ(trim_unicode_space("\u00a0\t token \u3000\n"), "token");
  EXPECT_EQ(trim_unicode_space("\u2028"), "");
  // Sequences cut off by the end of the text (found by fuzzing): kept, and read no further.
  const std::string cut("\x20\xa0\x06\x00\x00\x00\xc2\x09\xc2", 9);
  // Only the leading space goes. The a0 after it is a lone continuation byte, not U+00A0, and the
  // final c2 is a lead byte with nothing after it. The explicit length 9 is needed because the
  // text contains zero bytes.
  EXPECT_EQ(trim_unicode_space(cut), cut.substr(1));
  // These are the first two of the three bytes of U+2028, so they are not white space yet.
  EXPECT_EQ(trim_unicode_space(std::string_view("\xe2\x80", 2)), "\xe2\x80");
}

TEST(SupervisorProcessAlive, Table) {
  EXPECT_TRUE(process_alive(static_cast<std::uint64_t>(::getpid())));
  EXPECT_FALSE(process_alive(static_cast<std::uint64_t>(ended_pid())));
  // kill() gives 0 and -1 special meanings, the caller's process group and every process it may
  // signal. 2^32 and 2^32 - 1 would turn into these two if cut to 32 bits, and would then seem
  // alive.
  EXPECT_FALSE(process_alive(0));
  EXPECT_FALSE(process_alive(4294967296ULL));
  EXPECT_FALSE(process_alive(4294967295ULL));  // beyond any pid_t: no process has it

  // An ended child nobody has reaped yet is a zombie: not live.
  const pid_t zombie = ::fork();
  if (zombie == 0) ::_exit(0);
  // The child ends at its own pace, so the test waits for state Z, which follows the parenthesised
  // command name in the stat file. Reaping comes last, because it would remove the zombie.
  ASSERT_TRUE(test::wait_until(
      [&] { return test::read_text("/proc/" + std::to_string(zombie) + "/stat").find(") Z ") != std::string::npos; },
      5));
  EXPECT_FALSE(process_alive(static_cast<std::uint64_t>(zombie)));
  ::waitpid(zombie, nullptr, 0);
}

TEST(SupervisorProcessAlive, AnotherUsersProcessCountsAsLive) {
  // Asked from an unprivileged process, kill(pid, 0) on a root-owned process is
  // refused with EPERM. Without root there is no way to become another user.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to drop to another user";
  // Read before the fork, so the child asks about its parent, which runs as root.
  const pid_t owner = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) {
    // The group goes first: once setuid has given up root, setgid would be refused.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    ::_exit(process_alive(static_cast<std::uint64_t>(owner)) ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // The answer travels in the exit code, as a failed expectation inside the child would not reach
  // this process. WEXITSTATUS has a meaning only after a normal exit.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: could not drop privileges, 1: reported not live";
}

}  // namespace
}  // namespace pelkrow
