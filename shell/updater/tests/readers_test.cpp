/*
 * Runs three readers of untrusted text over tables of inputs and expected outcomes: a task list
 * becomes an activity, an update manifest becomes its fields or an error, and version strings
 * become an order. Results are flattened to one string where possible, so a single comparison
 * covers both the values and the exact error wording. The tests share no state, use neither disk
 * nor network, and can run in any order.
 */
#include "shell/updater/manifest.hpp"
#include "shell/updater/semver.hpp"
#include "shell/updater/task_list.hpp"

#include <gtest/gtest.h>

namespace pelkrow {
namespace {

TEST(TaskList, ActivityCountsTheSevenActiveStatesOfAStrictlyReadList) {
  // States match by exact case, and a state that is not active counts as idle, not as an error.
  // Lists may also be positional: in [[{"state":"checks"},["planned"],["done"]]] the outer array
  // stands for the object and its one element for the tasks, giving two active ones. An extra or
  // absent element makes the result Unknown, as do a missing, repeated or non-string state and
  // text after the value.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"tasks":[]})", "Idle"},
      {R"(  {"tasks":[{"state":"done"},{"state":"inbox","id":"t1"}]}  )", "Idle"},
      {R"({"tasks":[{"state":"in_progress"},{"state":"shipping"},{"state":"done"}]})", "Busy(2)"},
      {R"({"tasks":[{"state":"triaged"},{"state":"planned"},{"state":"checks"},{"state":"local_review"},
          {"state":"claude_review"},{"state":"plan_approval"},{"state":"awaiting_approval"},
          {"state":"waiting_for_window"},{"state":"blocked_on_user"},{"state":"failed"},{"state":"cancelled"}]})",
       "Busy(5)"},
      {R"({"tasks":[{"state":"In_Progress"},{"state":"SHIPPING"}]})", "Idle"},
      {R"({"total":3,"tasks":[{"state":"checks","extra":{"deep":[1,2]}}]})", "Busy(1)"},
      {R"([[{"state":"checks"},["planned"],["done"]]])", "Busy(2)"},
      {R"({"tasks":[{"id":"t1"}]})", "Unknown"},
      {R"({"tasks":[{"state":5}]})", "Unknown"},
      {R"({"tasks":[{"state":null}]})", "Unknown"},
      {R"({"tasks":[{"state":"done","state":"checks"}]})", "Unknown"},
      {R"({"tasks":[],"tasks":[]})", "Unknown"},
      {R"({"tasks":{}})", "Unknown"},
      {R"({"items":[]})", "Unknown"},
      {R"({"tasks":[]} x)", "Unknown"},
      {R"({"tasks":[]}{})", "Unknown"},
      {R"([[["done","extra"]]])", "Unknown"},
      {R"([])", "Unknown"},
      {R"([[],[]])", "Unknown"},
      {"", "Unknown"},
      {"not json", "Unknown"},
      {R"({"tasks":[{"state":"done"})", "Unknown"},
  };
  for (const auto& [body, expected] : cases)
    EXPECT_EQ(task_activity_from_body(body).debug_text(), expected) << body;
}

// Joins the fields with bars, then adds name=url,signature for each platform. Absent notes and
// date stay visible as empty parts: version 2.0.0-rc.1 with no platforms gives "2.0.0-rc.1||".
std::string manifest_outcome(std::string_view bytes) {
  auto read = read_update_manifest(bytes);
  if (auto* error = std::get_if<std::string>(&read)) return "error: " + *error;
  const auto& m = std::get<UpdateManifest>(read);
  std::string text = m.version + "|" + m.notes + "|" + m.pub_date;
  for (const auto& [name, entry] : m.platforms) text += "|" + name + "=" + entry.url + "," + entry.signature;
  return text;
}

TEST(UpdateManifest, ReadsVersionNotesDateAndPackagesStrictly) {
  // Unknown fields such as future and size are passed over, but known ones are strict. Notes may
  // be absent yet not null, and a repeated field is refused even when both values would do, so
  // neither is silently preferred.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"version":"1.2.3","notes":"n","pub_date":"2026-12-17T07:00:00Z","future":[1],
           "platforms":{"linux-x86_64":{"url":"https://h/p.tar.gz","signature":"s","size":5}}})",
       "1.2.3|n|2026-12-17T07:00:00Z|linux-x86_64=https://h/p.tar.gz,s"},
      {R"({"version":"2.0.0-rc.1","platforms":{}})", "2.0.0-rc.1||"},
      {R"({"platforms":{}})", "error: missing field `version`"},
      {R"({"version":"1.2","platforms":{}})", "error: `version` 1.2 is not a semantic version"},
      {R"({"version":1,"platforms":{}})", "error: invalid type: an integer, expected a string for `version`"},
      {R"({"version":"1.0.0"})", "error: missing field `platforms`"},
      {R"({"version":"1.0.0","platforms":[]})", "error: invalid type: an array, expected an object for `platforms`"},
      {R"({"version":"1.0.0","notes":null,"platforms":{}})",
       "error: invalid type: null, expected a string for `notes`"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://h"}}})",
       "error: missing field `signature` in platform linux-x86_64"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":"https://h"}})",
       "error: invalid type: a string, expected an object in platform linux-x86_64"},
      {R"({"version":"1.0.0","version":"9.0.0","platforms":{}})", "error: duplicate field `version`"},
      {R"({"version":"1.0.0","platforms":{"a":{"url":"u","url":"v","signature":"s"}}})",
       "error: duplicate field `url`"},
      {R"({"version":"1.0.0","platforms":{}} [])", "error: trailing characters"},
      {R"([1,2])", "error: invalid type: an array, expected an object"},
  };
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(manifest_outcome(bytes), expected) << bytes;

  // Not JSON, and nesting beyond what a manifest needs, are refused with a reason.
  for (std::string bad : {std::string("<html>"), std::string(4096, '['), std::string("{\"version\":\"1.0.0\"")}) {
    auto read = read_update_manifest(bad);
    // Stops the test before std::get, which throws when the variant holds the manifest instead.
    // The wording is left open here; only an empty reason fails.
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << bad.substr(0, 20);
    EXPECT_FALSE(std::get<std::string>(read).empty());
  }
}

TEST(SemVer, ParsesStrictlyAndOrdersByPrecedence) {
  // The last entry exceeds the largest 64-bit number, 18446744073709551615, so it must be refused
  // and not wrapped round. Leading zeros are refused in the three main numbers and in a numeric
  // pre-release part such as 01.
  for (const char* bad : {"", "1", "1.2", "v1.2.3", "01.2.3", "1.02.3", "1.2.3-", "1.2.3-01", "1.2.3-a..b",
                          "1.2.3+", "1.2.3-a_b", "1.2.3.4", " 1.2.3", "99999999999999999999.0.0"})
    EXPECT_FALSE(parse_semver(bad)) << bad;

  // Each is lower than the next.
  const std::vector<std::string> ascending = {
      "0.1.1",      "0.1.2",         "0.2.0",           "0.10.0",        "1.0.0-alpha",
      "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11",
      "1.0.0-rc.1", "1.0.0",         "1.0.1",           "2.0.0",         "10.0.0"};
  // Compares the 14 neighbouring pairs of the 15 versions. Some would come out reversed as plain
  // text: 0.2.0 is below 0.10.0, and beta.2 is below beta.11, because numeric parts compare as
  // numbers. A pre-release stands below its release, so 1.0.0-rc.1 comes before 1.0.0.
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    auto a = parse_semver(ascending[i]), b = parse_semver(ascending[i + 1]);
    // Both values are dereferenced below, so a version that does not parse has to end the test
    // here.
    ASSERT_TRUE(a && b) << ascending[i] << " " << ascending[i + 1];
    EXPECT_TRUE(compare_semver(*a, *b) < 0) << ascending[i] << " < " << ascending[i + 1];
    // The reverse direction catches a comparison that answers "less" whatever it is given.
    EXPECT_TRUE(compare_semver(*b, *a) > 0) << ascending[i + 1] << " > " << ascending[i];
  }
  // Build metadata is accepted by the parser but has no part in precedence.
  EXPECT_TRUE(compare_semver(*parse_semver("1.2.3+build.7"), *parse_semver("1.2.3")) == 0);
}

}  // namespace
}  // namespace pelkrow
