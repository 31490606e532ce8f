/*
 * Follows the updater's settings from their two sources to the address that is asked. The build's
 * JSON configuration yields endpoint templates, the user's TOML file yields a channel and a check
 * switch, and a template combined with a channel becomes an https URL. The parsers return either a
 * value or an error text, which small helpers turn into one comparable string. The function that
 * reads the user's file sits on top of the TOML parser and answers with the defaults when the file
 * cannot be used, sometimes with a warning. Each test stands alone, and only the one for the
 * user's file writes to disk.
 */
#include "shell/updater/update_settings.hpp"

#include "shell/server/tests/stderr_capture.hpp"
#include "shell/updater/tests/update_test_support.hpp"

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace pelkrow {
namespace {

using test::TempDir;

// Brackets keep the number and the limits of the templates visible: two entries give "[a][b]", and
// an empty list gives an empty text, which differs from an error.
std::string outcome(const std::variant<std::vector<std::string>, std::string>& result) {
  if (auto* error = std::get_if<std::string>(&result)) return "error: " + *error;
  std::string text;
  for (const auto& t : std::get<std::vector<std::string>>(result)) text += "[" + t + "]";
  return text;
}

TEST(UpdateSettings, BuildConfigurationGivesTheTemplatesOrWhyUpdatesAreOff) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({})",
       "error: this build has no updater key (build with PELKROW_UPDATER_PRIVATE_KEY and "
       "PELKROW_UPDATER_PUBKEY)"},
      {R"({"other": {}})",
       "error: this build has no updater key (build with PELKROW_UPDATER_PRIVATE_KEY and "
       "PELKROW_UPDATER_PUBKEY)"},
      {R"({"updater": 5})", "error: the build's updater config has no public key"},
      {R"({"updater": {"endpoints": ["https://a"]}})", "error: the build's updater config has no public key"},
      {R"({"updater": {"pubkey": 7, "endpoints": ["https://a"]}})",
       "error: the build's updater config has no public key"},
      {R"({"updater": {"pubkey": " \t\n\u00a0", "endpoints": ["https://a"]}})",
       "error: the build's updater config has no public key"},
      {R"({"updater": {"pubkey": "k"}})", "error: the build's updater config has no endpoint"},
      {R"({"updater": {"pubkey": "k", "endpoints": []}})", "error: the build's updater config has no endpoint"},
      {R"({"updater": {"pubkey": "k", "endpoints": "https://a"}})",
       "error: the build's updater config has no endpoint"},
      {R"({"updater": {"pubkey": "k", "endpoints": [1, null]}})",
       "error: the build's updater config has no endpoint"},
      {R"({"updater": {"pubkey": "k", "endpoints": [3, "https://a/{{channel}}", "x"]}})",
       "[https://a/{{channel}}][x]"},
  };
  for (const auto& [json, expected] : cases)
    EXPECT_EQ(outcome(updater_settings_from_config(boost::json::parse(json).as_object())), expected)
        << json;
}

// Gives the channel word and the switch, for example "beta no-check", so a default that was filled
// in shows just like a value that was read.
std::string read(std::string_view toml) {
  auto result = parse_update_settings(toml);
  if (auto* error = std::get_if<std::string>(&result)) return "error: " + *error;
  const auto& s = std::get<UpdateSettings>(result);
  return std::string(channel_word(s.channel)) + (s.check ? " check" : " no-check");
}

TEST(UpdateSettings, UpdatesTableReadsStrictlyAndNamesTheLine) {
  // A missing file content, table or key leaves the defaults, stable with checks on, and unknown
  // keys are passed over. Positions count from 1 and point at the value, not the key: in channel =
  // "Beta" the opening quote is the 11th character, in check = "no" the 9th.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "stable check"},
      {"[other]\nx = 1\n", "stable check"},
      {"[updates]\ncheck = false\n", "stable no-check"},
      {"[updates]\nchannel = \"beta\"\nextra = [1, 2]\n", "beta check"},
      {"updates = { channel = \"stable\", check = true }\n", "stable check"},
      // TOML 1.1: an inline table over several lines, with a trailing comma.
      {"updates = {\n  channel = \"beta\",\n  check = false,\n}\n", "beta no-check"},
      {"[updates]\nchannel = \"Beta\"\n",
       "error: unknown variant `Beta`, expected `stable` or `beta` at line 2, column 11"},
      {"[updates]\ncheck = \"no\"\n", "error: invalid type: a string, expected a boolean at line 2, column 9"},
      {"[updates]\nchannel = 1\n",
       "error: invalid type: an integer, expected enum UpdateChannel at line 2, column 11"},
      {"updates = 5\n", "error: invalid type: an integer, expected struct UpdateSettings at line 1, column 11"},
  };
  for (const auto& [toml, expected] : cases) EXPECT_EQ(read(toml), expected) << toml;

  // A syntax error anywhere, also outside [updates], refuses the file with its position.
  const auto broken = read("[updates]\ncheck = false\n[other\nx = 1\n");
  EXPECT_EQ(broken.rfind("error: ", 0), 0u) << broken;
  EXPECT_NE(broken.find("at line 3"), std::string::npos) << broken;
}

// Characters outside the ASCII range where a key, a value's end or white space
// may stand: each reads as a key or is refused with its position, never
// anything undefined (the TOML library's white-space table once was).
TEST(UpdateSettings, NonAsciiCharactersBetweenTokensReadOrAreRefusedCleanly) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\u00e9 = 1\n[updates]\ncheck = false\n", "stable no-check"},  // a key in TOML 1.1
      {"[updates]\ncheck = true\u00e9\n", "error: "},
      {"[updates]\ncheck = true \u00a1\n", "error: "},
      {"[updates]\ncheck = false\u3001\n", "error: "},
      {"[updates]\nchannel = \"beta\" \ufb30\n", "error: "},
      {"[updates]\u00a0\ncheck = false\n", "error: "},  // a no-break space is not TOML white space
  };
  for (const auto& [toml, expected] : cases) {
    const auto got = read(toml);
    // The expected text serves as a prefix: a successful outcome is written out in full, while
    // "error: " accepts whatever reason follows. The check below then demands that the reason
    // names a position.
    EXPECT_EQ(got.substr(0, expected.size()), expected) << toml;
    if (expected == "error: ") {
      EXPECT_NE(got.find(" at line "), std::string::npos) << got;
    }
  }
}

TEST(UpdateSettings, ConfigFileFallsBackToTheDefaultsWithOneWarningWhenItDoesNotRead) {
  TempDir home;
  const UpdateSettings defaults{};
  // One capture spans both reads, so neither a missing file nor one that is not UTF-8 may write a
  // warning.
  testing_support::StderrCapture silent;
  EXPECT_EQ(read_user_update_settings(home.path()), defaults);  // no file
  // The byte 0xff cannot occur in UTF-8. The valid beta line before it shows that nothing is taken
  // from such a file, since the result still has to equal the defaults.
  test::write_file(home.path() / "config.toml", "[updates]\nchannel = \"beta\"\n\xff\n");
  EXPECT_EQ(read_user_update_settings(home.path()), defaults);  // not UTF-8
  EXPECT_EQ(silent.finish(), "");

  // Neither a folder (its read fails) nor a FIFO without a writer (its open
  // would wait) stops start-up: both give the defaults, silently.
  TempDir odd;
  const auto config = odd.path() / "config.toml";
  std::filesystem::create_directory(config);
  testing_support::StderrCapture quiet;
  EXPECT_EQ(read_user_update_settings(odd.path()), defaults);
  // mkfifo fails when the path already exists, so the folder has to go first.
  std::filesystem::remove(config);
  ASSERT_EQ(::mkfifo(config.c_str(), 0600), 0);
  // A reader that opened the FIFO in the ordinary blocking way would make this test hang here, not
  // fail.
  EXPECT_EQ(read_user_update_settings(odd.path()), defaults);
  EXPECT_EQ(quiet.finish(), "");

  // Both values differ from the defaults, so equality proves that each was really read.
  test::write_file(home.path() / "config.toml", "[updates]\ncheck = false\nchannel = \"beta\"\n");
  EXPECT_EQ(read_user_update_settings(home.path()), (UpdateSettings{UpdateChannel::Beta, false}));

  test::write_file(home.path() / "config.toml", "[updates]\nchannel = \"Beta\"\n");
  testing_support::StderrCapture warned;
  EXPECT_EQ(read_user_update_settings(home.path()), defaults);
  // Comparing the whole capture also proves that there is just one warning. It holds the file's
  // path and, in brackets, the same reason the parser gives for this text.
  EXPECT_EQ(warned.finish(), "[pelkrow-desktop] updates: ignoring [updates] in " +
                                 (home.path() / "config.toml").string() +
                                 " (unknown variant `Beta`, expected `stable` or `beta` at line 2, "
                                 "column 11); using the stable channel\n");
}

TEST(UpdateSettings, EndpointTemplatesBecomeHttpsUrlsOfTheChannel) {
  struct Case {
    std::string in;
    UpdateChannel channel;
    // The whole address for a success, but only the beginning for an error, because some errors
    // end in a reason that is not spelled out here.
    std::string out;
  };
  // The placeholder is filled in both as plain braces and as %7B%7B...%7D%7D with capital hex
  // digits; the lower-case form stays as it is. Filling comes before the scheme check, so the
  // refused http address already reads beta. The text https:nohost parses as a URL without an
  // authority, which is why the missing host has an error of its own.
  const std::vector<Case> cases = {
      {"https://u.example/{{channel}}/latest.json", UpdateChannel::Beta, "https://u.example/beta/latest.json"},
      {"https://u.example/%7B%7Bchannel%7D%7D/{{channel}}", UpdateChannel::Stable,
       "https://u.example/stable/stable"},
      {"https://u.example/%7b%7bchannel%7d%7d", UpdateChannel::Beta, "https://u.example/%7b%7bchannel%7d%7d"},
      {"HTTPS://u.example/x", UpdateChannel::Stable, "https://u.example/x"},
      {"http://u.example/{{channel}}", UpdateChannel::Beta, "error: update endpoint http://u.example/beta is not https"},
      {"file:///etc/passwd", UpdateChannel::Stable, "error: update endpoint file:///etc/passwd is not https"},
      {"https://u.example/a b", UpdateChannel::Stable, "error: bad update endpoint https://u.example/a b: "},
      {"not a url", UpdateChannel::Stable, "error: bad update endpoint not a url: "},
      {"https:nohost", UpdateChannel::Stable, "error: bad update endpoint https:nohost: the address has no host"},
  };
  for (const auto& c : cases) {
    auto result = endpoint_for_channel(c.in, c.channel);
    // The kind of result picks the comparison, so an address accepted by mistake is compared with
    // a text that starts with "error: " and fails.
    if (auto* url = std::get_if<boost::urls::url>(&result)) {
      EXPECT_EQ(url->buffer(), c.out) << c.in;
    } else {
      const auto text = "error: " + std::get<std::string>(result);
      EXPECT_EQ(text.substr(0, c.out.size()), c.out) << c.in;
      EXPECT_GE(text.size(), c.out.size()) << c.in;
    }
  }
}

}  // namespace
}  // namespace pelkrow
